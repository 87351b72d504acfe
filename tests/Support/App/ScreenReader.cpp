#include "Support/App/ScreenReader.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace TestSupport {

namespace {

std::vector<ScreenReader::Event>& recorded() {
    static std::vector<ScreenReader::Event> all;
    return all;
}

// The offscreen platform has no bridge to a desktop's accessibility bus; its generic platform
// accessibility is what `QAccessible::isActive` asks, so it is switched on there.
void setActive(bool active) {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility* accessibility = integration ? integration->accessibility() : nullptr) {
        accessibility->setActive(active);
    }
}

} // namespace

ScreenReader::ScreenReader() {
    recorded().clear();
    previous_ = QAccessible::installUpdateHandler(&ScreenReader::record);
    setActive(true);
}

ScreenReader::~ScreenReader() {
    setActive(false);
    QAccessible::installUpdateHandler(previous_);
    recorded().clear();
}

const std::vector<ScreenReader::Event>& ScreenReader::events() {
    return recorded();
}

int ScreenReader::tickChanges(QObject* object, int child) {
    int count = 0;
    for (const Event& event : recorded()) {
        count += event.object == object && event.child == child && event.type == QAccessible::StateChanged &&
                 event.checkedChanged;
    }
    return count;
}

void ScreenReader::record(QAccessibleEvent* event) {
    Event made;
    made.type = event->type();
    made.object = event->object();
    made.child = event->child();
    QAccessibleInterface* target = event->accessibleInterface();
    if (made.object == nullptr && target != nullptr && target->parent() != nullptr) {
        made.object = target->parent()->object();
        made.child = target->parent()->indexOfChild(target);
    }
    if (event->type() == QAccessible::StateChanged) {
        made.checkedChanged = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
    }
    recorded().push_back(made);
}

} // namespace TestSupport
