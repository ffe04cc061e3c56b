// The comparison queue: one quiet diff at a time, recorded at once.
#include "comparequeue.h"

#include <stdlib.h>

#include "FileInfo.h"
#include "platform/process.h"
#include "search.h"
#include "uihooks.h"

namespace {

[[noreturn]] void diff_missing() {
  uihooks.alert("Esecuzione fallita\nComando diff non disponibile");
  exit(1);
}

} // namespace

void comparequeue_add(int k, const std::string &second, const std::string &first,
                      const std::string &name, const std::string &dir, const std::string &rel,
                      bool other) {
  int status = 1;
  if (!other) {
    const char *argv[] = {"diff", "-q", "--", second.c_str(), first.c_str(), 0};
    pid_t pid = platform::spawn_quiet(argv);
    if (pid < 0) diff_missing();
    status = platform::wait_exit(pid);
  }
  fiAry[k]->AddFound(name.c_str(), dir.c_str(), rel.c_str(), status == 0);
}

void comparequeue_finish() {}
void comparequeue_stop() {}
