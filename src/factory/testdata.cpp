// Simulated track test data: the generated table copied into the replay table on request,
// read back one sample at a time on the caller's thread.
#include "factory/testdata.h"

#include <cstring>

#include "factory/testdata_table.h"

// One row per sample: latitude (degrees, north positive), longitude (degrees, east
// positive), depth.
static double m_SData[TESTDATA_ROWS][3];
static S32 m_nCount = 0;        // index of the last sample
static S32 m_nNextToRead = 0;   // index of the next sample to read

static_assert(sizeof m_SData == sizeof g_adTestTrack);

void vInitTestData(void) {
  std::memcpy(m_SData, g_adTestTrack, sizeof m_SData);
  m_nNextToRead = 0;
  m_nCount = TESTDATA_ROWS - 1;
}

double GetLat(void) { return m_SData[m_nNextToRead][0]; }

double GetLong(void) { return m_SData[m_nNextToRead][1]; }

double GetDpt(void) {
  const double d = m_SData[m_nNextToRead][2];
  if (++m_nNextToRead > m_nCount) m_nNextToRead = 0;
  return d;
}

S32 GetTestDataCount(void) { return m_nCount; }
