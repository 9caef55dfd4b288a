// Small line icons drawn with QPainter, so the program needs no icon theme on the machine.
#pragma once

#include <QColor>
#include <QIcon>

namespace kalvora::ui {

enum class IconKind {
  Person, Lock, Eye, EyeOff, Folder, FolderOpen, Logout,
  // home, administration and settings screens
  Grid, Store, BrokenImage, Image, Save, Backup, Restore, Edit, LockReset, PersonAdd, People, Link, Location,
  Phone, Email, Bell, Sun, Search, Back, ChevronDown, ChevronUp, Box, Cart, Bag, Wallet, Chart, Gear, Info,
  Money, Receipt, Pdf, Shield,
  // lists and forms
  Delete, Add, Print, Import, Export
};

QIcon makeIcon(IconKind kind, const QColor& color = QColor(0x54, 0x6E, 0x7A), int size = 24);

}  // namespace kalvora::ui
