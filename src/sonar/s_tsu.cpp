// Column-store helpers of the sonar history: resetting and copying one stored column. Run
// on the history task and on the processing task's column hand-off.
#include "sonar/s_tsu.h"

#include <algorithm>
#include <cstring>

void S_TSU_vResetColumn(TSU_STORE_COLUMN* pColumn) {
  if (pColumn == nullptr) return;
  pColumn->u8SampleFactor = 1;
  pColumn->u32SamplesInStore = 0;
  pColumn->fDepthMetres = 0.0f;
  pColumn->fHeadingTrueDegrees = 0.0f;
  pColumn->bNoiseTooHighForBlend = FALSE;
  pColumn->Location.bPositionValid = FALSE;
  pColumn->u32TimeStamp = 0;
  pColumn->HeadingSource = HEADING_SOURCE_NO_DATA;
  if (pColumn->au8Data != nullptr) std::memset(pColumn->au8Data, 0, pColumn->u32TSUDataLength);
}

void S_TSU_vCopyTsuColumn(TSU_STORE_COLUMN* pDestination, const TSU_STORE_COLUMN* pSource) {
  if (pDestination == nullptr || pSource == nullptr || pDestination == pSource) return;
  U8* const pu8Own = pDestination->au8Data;
  const U32 u32OwnLength = pDestination->u32TSUDataLength;
  *pDestination = *pSource;
  pDestination->au8Data = pu8Own;
  // The record says the source's capacity; a smaller destination buffer keeps its own.
  const U32 u32Bytes = std::min(pSource->u32TSUDataLength, u32OwnLength);
  pDestination->u32TSUDataLength = u32OwnLength;
  pDestination->u32SamplesInStore = std::min(pSource->u32SamplesInStore, u32OwnLength);
  if (pu8Own != nullptr && pSource->au8Data != nullptr && u32Bytes > 0)
    std::memcpy(pu8Own, pSource->au8Data, u32Bytes);
}
