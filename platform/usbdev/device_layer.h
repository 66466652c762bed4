// The USB device layer stand-in (TKW08UD64 / TKW08UD, and the other
// product's TKW06UD64): the two calls the port manager makes, served over the
// device socket of the sysroot (usb_wire.h) by one I/O thread per process.
//
// Completion contract of an execute request (command 2):
// - SendUsbCommand answers 0 while the request is pending, or the final
//   status (1 or 4) when it completed before the call returned;
// - on completion the layer stores data in, host status, target status and
//   the sense bytes, then the status byte (release), then signals the event
//   whose handle stands in the post-routine field; after the status byte it
//   touches the block and its data no more (it holds its own handle to the
//   event until it has signalled it);
// - an abort request (command 3) for a pending request returns only after
//   the layer has let go of that block, its data and its event; the aborted
//   block gets status 2 and its event is not signalled. An abort for a
//   request that is not pending (finished, or unknown) sets the abort
//   block's status 1 at once. Either way the answer is 1;
// - when the device is gone, or its host adapter is no longer counted (a
//   removal, or an adapter count answered), pending requests complete with
//   status 4 and host status 0x11 (selection time-out) before the smaller
//   count reaches anyone, as do new ones.
// A host adapter inquiry (command 0) is answered 1; other commands 0x80.
#pragma once

#include "platform/win32/types.h"

#define ZK_USBDEV_EXPORT extern "C" __attribute__((visibility("default")))

// The number of USB host adapters in the low byte; 0 without a device.
ZK_USBDEV_EXPORT DWORD GetUsbSupportInfo(void);
ZK_USBDEV_EXPORT DWORD SendUsbCommand(void* requestBlock);
