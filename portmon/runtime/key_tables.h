// The exported value-name tables and their lengths.
#pragma once

#include "portmon/runtime/printer_manager.h"
#include "portmon/runtime/printer_wrappers.h"

#include <cstddef>
#include <span>

namespace zk::rt {

struct KeyTable {
  const OU_KEY_STR_tag* rows;
  std::size_t count;  // without the end row
};

std::span<const KeyTable> ExportedKeyTables();

}  // namespace zk::rt
