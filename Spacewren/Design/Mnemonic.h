#pragma once

#include <QString>

class QMenu;
class QMenuBar;

namespace Spacewren {

// Keyboard keys of menu titles and items (Alt+letter), and texts that must show an "&" as written wherever
// Qt would take it for such a key (menu items, button titles).
namespace Mnemonic {

// `text` with every "&" doubled: shown as written, taking no key.
QString escaped(const QString& text);
// What a text with keys shows: markers gone, doubled "&" single again.
QString plain(const QString& text);
// `text` (as it should show) with a key of its own: the first free letter that starts a word, else any free
// letter; the letter joins `taken`. Without a free letter it only escapes the text.
QString withKey(const QString& text, QString& taken);
// Gives each item of `menu` a key of its own, keeping keys an item already has.
void assign(QMenu& menu);
// Gives each menu title of `bar` a key of its own, and each menu's items theirs.
void assign(QMenuBar& bar);

} // namespace Mnemonic

} // namespace Spacewren
