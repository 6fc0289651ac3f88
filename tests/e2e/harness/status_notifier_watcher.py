"""A StatusNotifier watcher with a host registered, as a desktop panel runs it (a python-dbusmock
template): the client's tray item registers with it and counts as shown."""

import dbus

BUS_NAME = "org.kde.StatusNotifierWatcher"
MAIN_OBJ = "/StatusNotifierWatcher"
MAIN_IFACE = "org.kde.StatusNotifierWatcher"
SYSTEM_BUS = False


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [("RegisterStatusNotifierItem", "s", "", "")])
    mock.AddProperties(MAIN_IFACE, {"IsStatusNotifierHostRegistered": dbus.Boolean(True, variant_level=1)})
