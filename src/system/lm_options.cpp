// Command-line options of the process: parsed by main on the main thread before the task
// layer starts; the flags are read by the drivers and tasks afterwards.
#include "system/lm_options.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "system/lm_log.h"

BOOLEAN task_disabled[LM_NUM_TASK_SLOTS] = {};
S64 quit_seconds = 0;
S32 opt_fakekey = -1;
S32 debug_seconds = 0;
S64 opt_sleeper = 0;
BOOLEAN opt_fake_transducer = FALSE;
BOOLEAN opt_nolog = FALSE;
BOOLEAN opt_noadc = FALSE;
BOOLEAN opt_fsync = FALSE;
BOOLEAN opt_nodisclaimer = FALSE;
BOOLEAN opt_notone = FALSE;
BOOLEAN opt_factory_mode = FALSE;

namespace {

// A signed decimal number from the leading characters; text without digits reads as 0.
S64 s_number(const char* pc) { return std::strtoll(pc, nullptr, 10); }

// Marks every task number of a comma-separated list; a number outside 1..71 ends the
// process as an invalid argument.
void s_setTaskList(const char* pcList, BOOLEAN bDisabled) {
  std::string_view list = pcList;
  for (;;) {
    size_t nComma = list.find(',');
    std::string item(list.substr(0, nComma));
    S64 nTask = s_number(item.c_str());
    if (nTask < 1 || nTask > LM_NUM_TASK_SLOTS) bail_out("invalid argument %s", pcList);
    task_disabled[nTask - 1] = bDisabled;
    if (nComma == std::string_view::npos) break;
    list.remove_prefix(nComma + 1);
  }
}

}  // namespace

void LM_vParseOptions(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    // The value of an option that takes one: the next argument, which must exist.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) bail_out("specifier required for argument %s", argv[i]);
      return argv[++i];
    };
    if (option == "task_flush") {
      for (BOOLEAN& b : task_disabled) b = TRUE;
    } else if (option == "task_add") {
      s_setTaskList(value(), FALSE);
    } else if (option == "task_rem") {
      s_setTaskList(value(), TRUE);
    } else if (option == "quit_sec") {
      quit_seconds = s_number(value()) * 1000;
    } else if (option == "fake_key") {
      opt_fakekey = static_cast<S32>(s_number(value()));
    } else if (option == "debug_sec") {
      debug_seconds = static_cast<S32>(s_number(value()));
    } else if (option == "sleeper") {
      opt_sleeper = s_number(value()) * 1000;
    } else if (option == "fake_transducer") {
      opt_fake_transducer = TRUE;
    } else if (option == "no_log") {
      opt_nolog = TRUE;
    } else if (option == "no_adc") {
      opt_noadc = TRUE;
    } else if (option == "fsync") {
      opt_fsync = TRUE;
    } else if (option == "nodisclaimer") {
      opt_nodisclaimer = TRUE;
    } else if (option == "notone") {
      opt_notone = TRUE;
    } else if (option == "factory_mode") {
      opt_factory_mode = TRUE;
    } else {
      bail_out("invalid argument %s", argv[i]);
    }
  }
}
