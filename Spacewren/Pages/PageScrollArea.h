#pragma once

#include <QScrollArea>

namespace Spacewren {

// The vertical scroller of a page's content: no frame, the window showing through, a quiet dark scroll bar
// shown while the content is taller than the page. The content is stretched to the page's width.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

  public:
    explicit PageScrollArea(QWidget* content, QWidget* parent = nullptr);
};

} // namespace Spacewren
