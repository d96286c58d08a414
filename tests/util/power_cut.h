// A power cut for the saves of the safe-file helper (util/u_safefile.h), for tests of any
// module that saves through it. The stand-in takes every file operation of the helper and
// keeps, beside the real folders it watches, what a disk would still hold after the power
// went: a file's content only as of its last fsync, a folder's names only as of its last
// fsync. Armed with a number of operations, it lets that many through and fails every later
// one with EIO (the power is gone); Apply() then leaves in the real folders only what was
// flushed, as the next start would find it.
//
//   PowerCut& cut = PowerCut::Get();
//   cut.Arm({dir}, n);          // the folders' present content counts as flushed
//   ... saves ...               // a save that returned done must survive
//   cut.Apply();                // the folders now hold what a power cut at op n left
//
// Operations on files outside the watched folders pass through uncounted. Header only; one
// cut at a time per process.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "util/u_safefile.h"

class PowerCut {
 public:
  static PowerCut& Get() {
    static PowerCut s_cut;
    return s_cut;
  }

  // Watches the folders (their regular files count as flushed) and installs the stand-in;
  // the power goes at the operation after u64OpsBeforeCut counted ones.
  void Arm(const std::vector<std::string>& folders, unsigned long long u64OpsBeforeCut) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_content.clear();
    m_live.clear();
    m_durable.clear();
    m_fds.clear();
    m_u64Ops = 0;
    m_u64Limit = u64OpsBeforeCut;
    m_bCut = false;
    for (const std::string& folder : folders) {
      auto& names = m_live[folder];
      if (DIR* pDir = opendir(folder.c_str())) {
        while (dirent* pEntry = readdir(pDir)) {
          const std::string path = folder + "/" + pEntry->d_name;
          struct stat st{};
          if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
          names[pEntry->d_name] = NewFile(ReadAll(path));
        }
        closedir(pDir);
      }
      m_durable[folder] = names;
    }
    U_SAFEFILE_vSetFileStandIn(&FileOps());
  }

  // The stand-in's operations, for a test that drives them by hand.
  static const U_SAFEFILE_FILE_OPS& FileOps() {
    static const U_SAFEFILE_FILE_OPS s_ops = {OpOpen, OpWrite, OpSync, OpClose, OpRename, OpUnlink};
    return s_ops;
  }

  // Counted operations so far, and whether the power has gone.
  unsigned long long Ops() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_u64Ops;
  }
  bool IsCut() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_bCut;
  }

  // Cuts the power now (if it has not gone yet), removes the stand-in and leaves in each
  // watched folder exactly its flushed files with their flushed content (folders in them
  // are left alone).
  void Apply() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bCut = true;
    U_SAFEFILE_vSetFileStandIn(nullptr);
    for (const auto& [folder, names] : m_durable) {
      if (DIR* pDir = opendir(folder.c_str())) {
        std::vector<std::string> remove;
        while (dirent* pEntry = readdir(pDir)) {
          const std::string path = folder + "/" + pEntry->d_name;
          struct stat st{};
          if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) remove.push_back(path);
        }
        closedir(pDir);
        for (const std::string& path : remove) ::unlink(path.c_str());
      }
      for (const auto& [name, file] : names) {
        std::ofstream(folder + "/" + name, std::ios::binary) << m_content[file].durable;
      }
    }
    m_fds.clear();  // the helper closes its own
  }

  // Removes the stand-in without touching the folders (a test that ends without a cut).
  void Disarm() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    U_SAFEFILE_vSetFileStandIn(nullptr);
    m_fds.clear();
  }

 private:
  struct File {
    std::string durable;  // content as of the last flush
  };
  struct Open {
    bool bFolder;
    std::string folder;  // a folder's path
    size_t file;         // a file's index
  };

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void Split(const std::string& path, std::string* pFolder, std::string* pName) {
    const size_t n = path.rfind('/');
    *pFolder = n == std::string::npos ? "." : path.substr(0, n);
    *pName = n == std::string::npos ? path : path.substr(n + 1);
  }

  size_t NewFile(std::string durable) {
    m_content.push_back(File{std::move(durable)});
    return m_content.size() - 1;
  }

  bool Watched(const std::string& folder) const { return m_live.count(folder) != 0; }

  // Counts one operation; FALSE (errno EIO) once the power has gone.
  bool Step() {
    if (m_bCut || ++m_u64Ops > m_u64Limit) {
      m_bCut = true;
      errno = EIO;
      return false;
    }
    return true;
  }

  static int OpOpen(const char* pcPath, int nFlags, mode_t mode) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    const std::string path = pcPath;
    if (nFlags & O_DIRECTORY) {
      if (!self.Watched(path)) return ::open(pcPath, nFlags, mode);
      if (!self.Step()) return -1;
      const int fd = ::open(pcPath, nFlags, mode);
      if (fd >= 0) self.m_fds[fd] = Open{true, path, 0};
      return fd;
    }
    std::string folder, name;
    Split(path, &folder, &name);
    if (!self.Watched(folder)) return ::open(pcPath, nFlags, mode);
    if (!self.Step()) return -1;
    const int fd = ::open(pcPath, nFlags, mode);
    if (fd < 0) return fd;
    auto& names = self.m_live[folder];
    auto it = names.find(name);
    const size_t file = it != names.end() ? it->second : self.NewFile(std::string());
    names[name] = file;
    self.m_fds[fd] = Open{false, folder, file};
    return fd;
  }

  static ssize_t OpWrite(int fd, const void* pData, size_t nBytes) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    if (self.m_fds.count(fd) == 0) return ::write(fd, pData, nBytes);
    if (!self.Step()) return -1;
    return ::write(fd, pData, nBytes);
  }

  static int OpSync(int fd) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    auto it = self.m_fds.find(fd);
    if (it == self.m_fds.end()) return ::fsync(fd);
    if (!self.Step()) return -1;
    if (it->second.bFolder) {
      self.m_durable[it->second.folder] = self.m_live[it->second.folder];
    } else {
      self.m_content[it->second.file].durable = ReadAll("/proc/self/fd/" + std::to_string(fd));
    }
    return 0;
  }

  static int OpClose(int fd) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    self.m_fds.erase(fd);
    return ::close(fd);
  }

  static int OpRename(const char* pcFrom, const char* pcTo) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    std::string fromFolder, fromName, toFolder, toName;
    Split(pcFrom, &fromFolder, &fromName);
    Split(pcTo, &toFolder, &toName);
    if (!self.Watched(fromFolder) && !self.Watched(toFolder)) return ::rename(pcFrom, pcTo);
    if (!self.Step()) return -1;
    const int rc = ::rename(pcFrom, pcTo);
    if (rc != 0) return rc;
    auto& from = self.m_live[fromFolder];
    auto it = from.find(fromName);
    const size_t file = it != from.end() ? it->second : self.NewFile(ReadAll(pcTo));
    if (it != from.end()) from.erase(it);
    self.m_live[toFolder][toName] = file;
    return 0;
  }

  static int OpUnlink(const char* pcPath) {
    PowerCut& self = Get();
    std::lock_guard<std::recursive_mutex> guard(self.m_lock);
    std::string folder, name;
    Split(pcPath, &folder, &name);
    if (!self.Watched(folder)) return ::unlink(pcPath);
    if (!self.Step()) return -1;
    const int rc = ::unlink(pcPath);
    if (rc == 0) self.m_live[folder].erase(name);
    return rc;
  }

  std::recursive_mutex m_lock;
  std::vector<File> m_content;
  std::map<std::string, std::map<std::string, size_t>> m_live, m_durable;  // folder -> name -> file
  std::map<int, Open> m_fds;
  unsigned long long m_u64Ops = 0, m_u64Limit = 0;
  bool m_bCut = false;
};
