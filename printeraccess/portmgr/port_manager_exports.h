// The USB port manager's exports: the two calls of the ASPI-style interface
// the USB library uses, and the three that the x86 build adds and that do
// nothing.
#pragma once

#include "platform/win32/types.h"

#define ZK_PORTMGR_EXPORT extern "C" __attribute__((visibility("default")))

// Bits 8-15 the status (0x01 completed, 0xE8 no adapters), bits 0-7 the
// number of host adapters. Remembered for SendASPI32Command.
ZK_PORTMGR_EXPORT DWORD GetASPI32SupportInfo(void);
// 0x82 (and the block's status byte) for an adapter not below the
// remembered count; otherwise the device layer's answer.
ZK_PORTMGR_EXPORT DWORD SendASPI32Command(void* requestBlock);

ZK_PORTMGR_EXPORT DWORD GetASPI32Buffer(void* buffer);
ZK_PORTMGR_EXPORT DWORD FreeASPI32Buffer(void* buffer);
ZK_PORTMGR_EXPORT DWORD TranslateASPI32Address(void* path, void* deviceNode);
