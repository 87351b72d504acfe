/*
 * Small helpers that give the shell's views the same divider, padding, size text and caption font.
 */
#include "Spacewren/Shell/ShellParts.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/DividerLine.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include "Spacewren/Model/AppModel.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Spacewren::ShellParts {

QWidget* divider() {
    return dividerLine(Qt::Horizontal);
}

QWidget* padded(QWidget* content, int left, int top, int right, int bottom) {
    // The box has no parent yet and takes over content through its layout. Content is the layout's
    // single item, which SidebarView relies on when it measures its heading boxes and changes
    // their margins.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

QString sizeText(std::int64_t bytes) {
    return formatBytes(bytes);
}

QFont capsFont() {
    QFont font = systemFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return font;
}

} // namespace Spacewren::ShellParts
