// Fixture of the navigation-store tests: a fresh unit root, the data store and the
// resources, the run state, and whole-file helpers for the item files.
#pragma once

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "nav/nav_records.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "util/u_wstring.h"

class NavStore : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    MUTEX_Init();
    MEM_Init();
    H_DATABASE_vInit();
    U_WSTRING_vUpdateCurrentLanguage();  // no language set: an earlier test's wide language goes
    setRunState(3);
    T_NAV_NVRAM_vErase();  // the current-track log's writer starts a new file
    // A store load keeps the time and name of a track header that has no file: headers an
    // earlier test wrote by hand go, as on a fresh unit.
    const TRACK_HEADER none{};
    for (U16 u16Index = 0; u16Index < NAV_MAX_TRACKS; ++u16Index) T_NAV_TWR_vSetTrackHeaderEntry(u16Index, &none);
  }

  static void setRunState(U32 u32State) { H_DATABASE_bUpdateValueU32(FCID_CCST, u32State, 1); }

  // Host path of a unit path.
  std::string host(const std::string& unitPath) const { return root + unitPath; }

  std::vector<U8> readFile(const std::string& unitPath) const {
    std::string s = TEST_sReadFile(host(unitPath));
    return std::vector<U8>(s.begin(), s.end());
  }

  void writeFile(const std::string& unitPath, const std::vector<U8>& bytes) const {
    PLAT_vMakeParents(host(unitPath));
    FILE* pFile = std::fopen(host(unitPath).c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
  }

  bool exists(const std::string& unitPath) const { return access(host(unitPath).c_str(), F_OK) == 0; }

  // An item file: header and record bytes (cut to nBytes of record when given).
  template <typename T>
  static std::vector<U8> itemFile(U8 u8Type, U8 u8Version, U16 u16Index, const T& record, size_t nBytes = sizeof(T),
                                  U32 u32Magic = NAV_FILE_MAGIC) {
    FILE_HEADER h = {u32Magic, u8Type, u8Version, u16Index};
    std::vector<U8> v(reinterpret_cast<const U8*>(&h), reinterpret_cast<const U8*>(&h) + sizeof h);
    v.insert(v.end(), reinterpret_cast<const U8*>(&record), reinterpret_cast<const U8*>(&record) + nBytes);
    return v;
  }

  static WAYPOINT waypoint(const char* pcName, S32 x, S32 y, U8 u8Status = WPT_STATUS_WAYPOINT) {
    WAYPOINT wp = {};
    wp.u8Status = u8Status;
    wp.u8Icon = 7;
    wp.u16Depth = 1234;
    wp.u32DateTime = 1700000000;
    wp.pt = {x, y};
    std::memcpy(wp.sName, pcName, std::min(std::strlen(pcName), sizeof wp.sName));
    return wp;
  }

  std::string root;
};
