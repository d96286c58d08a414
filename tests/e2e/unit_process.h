// End-to-end harness: starts build/sonarplot with arguments under a fresh temporary
// UNIT_ROOT and TESSIL_CWD, captures its standard output and error, waits for log lines,
// sends signals, collects the exit status and reads the files it wrote.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class UnitProcess {
 public:
  // Generous default for waits: the machines running the tests are shared and noisy.
  static constexpr std::chrono::seconds kDeadline{60};

  // Makes the temporary folders; the program is not started yet.
  UnitProcess();
  // Kills the program if it still runs and removes the temporary folders.
  ~UnitProcess();
  UnitProcess(const UnitProcess&) = delete;
  UnitProcess& operator=(const UnitProcess&) = delete;

  // Starts UNIT_EXE with the arguments (UNIT_PLATFORM=host, no display, then the variables
  // given with setEnv).
  void start(const std::vector<std::string>& args);

  // An environment variable for the starts that follow (set after the defaults above, so a
  // test may give the program a display).
  void setEnv(const std::string& name, const std::string& value) { m_env.emplace_back(name, value); }

  // Waits until a line of standard output (or standard error) contains the text; TRUE when
  // it came before the deadline.
  bool waitForLine(const std::string& text, std::chrono::milliseconds deadline = kDeadline,
                   bool bStderr = false);

  // Sends a signal to the program.
  void signal(int nSignal);

  // Waits for the program to end and returns its exit status; -1 when it did not end in time
  // (it is then killed) or ended by a signal.
  int waitExit(std::chrono::milliseconds deadline = kDeadline);

  // Everything the program wrote so far.
  std::string stdoutText() const;
  std::string stderrText() const;
  // Lines of standard output, each without its "\r\n".
  std::vector<std::string> stdoutLines() const;

  // Folders of this run.
  const std::string& dataDir() const { return m_dataDir; }
  const std::string& unitRoot() const { return m_unitRoot; }

  // Presses a key of the unit's keypad (POWER, MENU, EXIT, VIEW, UP, DOWN, LEFT, RIGHT), holds
  // it for the time given and releases it; FALSE when the keypad cannot be written.
  bool pressKey(const std::string& name, std::chrono::milliseconds hold = std::chrono::milliseconds(150));

  // Reads a file of the data directory (empty when missing).
  std::string readDataFile(const std::string& name) const;

 private:
  std::string m_base;
  std::string m_unitRoot;
  std::string m_dataDir;
  pid_t m_pid = -1;
  int m_status = -1;
  std::vector<std::pair<std::string, std::string>> m_env;
};

// Reads a whole file; empty when missing.
std::string e2e_readFile(const std::string& path);
