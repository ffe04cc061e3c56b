// SPDX-License-Identifier: GPL-2.0-or-later
// Version-control commands run to their end, and their failures told.
#include "viewer/vc/vcrun.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "platform/memfile.h"
#include "search/diffcommand.h"
#include "viewer/outcome.h"

namespace vcrun {

std::vector<const char *> Command::args() const { return argv_of(argv); }

namespace {

bool fail(const Command &c, const std::string &errors, std::string *why) {
  *why = command_failed(c.args().data(), errors);
  return false;
}

// With accept 1, as for a diff, statuses 0 and 1 pass and 2 fails. A negative status passes only
// when accept is negative too.
bool accepted(const Command &c, int status) {
  return c.accept < 0 || (status >= 0 && status <= c.accept);
}

} // namespace

bool start(const Command &c, platform::Reader *r, std::string *why) {
  return platform::spawn_reader(c.args().data(), c.setup, r) || fail(c, "", why);
}

void read_all(platform::Reader *r, std::string *out) {
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, r->out)) > 0) out->append(buf, n);
}

bool finish(const Command &c, platform::Reader *r, std::string *why) {
  std::string errors;
  int status = platform::finish_reader(r, &errors);
  return accepted(c, status) || fail(c, errors, why);
}

bool capture(const Command &c, std::string *out, std::string *why) {
  platform::Reader r;
  if (!start(c, &r, why)) return false;
  // Reading comes before reaping: a child with more output than the pipe holds cannot exit until
  // someone reads it.
  read_all(&r, out);
  return finish(c, &r, why);
}

// Each child only waits for its own output to be read, so reading them
// one after another while they all run cannot stall.
bool capture_all(const std::vector<Command> &cmds, std::vector<std::string> *outs,
                 std::string *why) {
  std::vector<platform::Reader> readers(cmds.size());
  size_t started = 0;
  while (started < cmds.size() &&
         platform::spawn_reader(cmds[started].args().data(), cmds[started].setup,
                                &readers[started]))
    started++;
  // After the loop, started is both the number of children running and the index of the command
  // that did not start; the short circuit keeps that index in range when all did.
  bool ok = started == cmds.size() || fail(cmds[started], "", why);
  outs->assign(cmds.size(), std::string());
  for (size_t i = 0; i < started; i++) {
    // Once ok is false, later outputs stay empty and *why keeps the first failure, but the loop
    // goes on so that every started child is reaped. If the second of three fails, the third is
    // still finished, unread.
    if (ok) read_all(&readers[i], &(*outs)[i]);
    std::string errors;
    int status = platform::finish_reader(&readers[i], &errors);
    if (ok && !accepted(cmds[i], status)) ok = fail(cmds[i], errors, why);
  }
  return ok;
}

// *out may hold partial output even when the answer is false.
bool ask(const Command &c, std::string *out) {
  platform::Reader r;
  if (!platform::spawn_reader(c.args().data(), c.setup, &r)) return false;
  read_all(&r, out);
  return accepted(c, platform::finish_reader(&r));
}

// The command is taken by value, so setting its standard input leaves the caller's unchanged. The
// descriptor must stay open until capture returns, and is closed whether or not that succeeds.
bool capture_fed(Command c, const std::string &input, std::string *out, std::string *why) {
  int fd = platform::memory_file(input);
  if (fd < 0) return fail(c, strerror(errno), why);
  c.setup.in = fd;
  bool ok = capture(c, out, why);
  close(fd);
  return ok;
}

} // namespace vcrun
