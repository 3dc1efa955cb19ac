#pragma once

// Where the session names no bus (neither DBUS_SESSION_BUS_ADDRESS nor a bus socket in
// XDG_RUNTIME_DIR), the board uses none: without this, the first use of the session bus,
// Qt's accessibility bridge on X11 among them, has the bus library autolaunch a
// dbus-daemon through dbus-launch, which outlives the board. Call it before the
// application object is created.
void keepOffUnnamedSessionBus();
