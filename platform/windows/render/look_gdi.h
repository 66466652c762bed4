// The GDI side of the controls' own looks (control_look.h), given to the
// window model by the renderer's library when a program starts.
#pragma once

namespace zk::windows {

// Hands the model the GDI work; true.
bool GiveLookGdi();

}  // namespace zk::windows
