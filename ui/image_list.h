#pragma once

#include <QIcon>
#include <QString>

/// `ImageList1`: the three 16 x 16 button pictures of the main window, in their list order.
namespace ImageList1 {

/// The pictures by their index in the list.
enum Index : int { Refresh = 0, Connect = 1, Settings = 2, Count = 3 };

/// The picture's name: "refresh", "connect" or "settings"; empty outside the list.
QString pictureName(int index);
/// The picture at an index of the list; a null icon outside the list.
QIcon picture(int index);

} // namespace ImageList1

/// The program's own window icon.
QIcon programIcon();
