// Data-type records of the generic message layer: how a type lengthens, serialises,
// deserialises, releases and aligns its values. A wrapper type (the enciphering one of
// u_tkcrypt) names its payload's type as the first entry of DataTypes.
#pragma once

#include "system/types.h"

typedef enum {
  G_DATA_FORMAT_UNKNOWN = 0,
  G_DATA_FORMAT_BINARY = 1,
  G_DATA_FORMAT_STRUCT = 2,
} G_DATA_FORMAT;

typedef enum {
  G_DATA_UNIT_NONE = 0,
} G_DATA_UNIT;

typedef enum {
  ALIGN_TYPE_NATURAL = 0,
  ALIGN_TYPE_PACKED = 1,
} ALIGN_TYPE;

struct __tag_G_DATA_TYPE;
typedef struct __tag_G_DATA_TYPE G_DATA_TYPE;

// Writes the value at pvStruct into *ppvSerialized (at most *pnRemaining bytes; *pnSize bytes
// already written by the caller); returns the bytes written or a negative error.
typedef int (*G_SERIALIZE_FUNC)(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                                const G_DATA_TYPE* pDataType);
// Reads *pnRemaining bytes at pvSerialized into *ppvStruct; the bytes read or a negative error.
typedef int (*G_DESERIALIZE_FUNC)(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                  const G_DATA_TYPE* pDataType);
// The serialised length of the value, or a negative value when it is not known beforehand.
typedef int (*G_LENGTH_FUNC)(void* pvStruct, const G_DATA_TYPE* pDataType);
// Releases what deserialising allocated (the value itself too when bTypeAllocated).
typedef int (*G_DEALLOCATE_FUNC)(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType);
// The alignment of the type, or a negative value when it has none of its own.
typedef int (*G_ALIGNMENT_FUNC)(ALIGN_TYPE eAlignType, const G_DATA_TYPE* pDataType);
typedef int (*G_VERSION_CONVERT_FUNC)(void* pvOld, void** ppvNew, const G_DATA_TYPE* pDataType);
typedef int (*G_XML_WRITE_FUNC)(void* pvStruct, void* pvWriter, const G_DATA_TYPE* pDataType);
typedef int (*G_XML_READ_FUNC)(void** ppvStruct, void* pvReader, const G_DATA_TYPE* pDataType);

struct __tag_G_DATA_TYPE {
  const char* pTypeId;                        // type name
  G_DATA_FORMAT eDataFormat;
  G_DATA_UNIT eDataUnit;
  int nVersion;
  const G_DATA_TYPE* pPreviousVersionType;
  G_VERSION_CONVERT_FUNC pfVersionConvert;
  int nSizeofType;
  int nAlignment;
  G_SERIALIZE_FUNC pfSerialize;
  G_DESERIALIZE_FUNC pfDeserialize;
  G_LENGTH_FUNC pfLength;
  G_DEALLOCATE_FUNC pfDeallocate;
  G_ALIGNMENT_FUNC pfAlignment;
  G_XML_WRITE_FUNC pfXmlWrite;
  G_XML_READ_FUNC pfXmlRead;
  const char* const* pcXmlNames;
  const G_DATA_TYPE* const* DataTypes;        // member types, none-terminated
};
