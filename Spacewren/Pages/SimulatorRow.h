#pragma once

#include "Spacewren/Design/ClickTracker.h"
#include "Spacewren/Design/RowBackground.h"
#include "Spacewren/Model/AppModel.h"

#include "Wrenbase/Date.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Spacewren {

class CheckBox;
class PixelMeter;

// One simulator device or runtime on the simulators page: check box, symbol, name with its in-use badge,
// detail, size meter and size. A click toggles it unless it is locked (a booted device, a runtime that comes
// with Xcode).
class SimulatorRow : public RowBackground {
    Q_OBJECT

  public:
    struct Values {
        std::string identifier;
        QString title;
        std::string symbol;
        QString detail;
        std::int64_t bytes = 0;
        std::optional<QString> badge;
        bool locked = false;
        bool inUse = false;
        bool selected = false;

        bool operator==(const Values&) const = default;
    };

    static Values device(const WrenbaseDirect::SimulatorDevice& device, const TextMap& inUse,
                         const IdentifierSet& selection, Wrenbase::Date now);
    static Values runtime(const WrenbaseDirect::SimulatorRuntime& runtime, const TextMap& inUse,
                          const IdentifierSet& selection, Wrenbase::Date now);
    // "ipad", "applewatch" or "iphone" by the device's name.
    static std::string deviceSymbol(const std::string& name);
    // Tertiary when locked, green when in use, else red (a device whose runtime is missing).
    static QColor badgeColor(const Values& values);
    // The meter's share of the page's largest item; 0 when that is below 1.
    static double meterFraction(std::int64_t bytes, std::int64_t largestBytes);

    SimulatorRow(Values values, std::int64_t largestBytes, std::function<void()> onToggle,
                 QWidget* parent = nullptr);

    const Values& values() const { return values_; }
    void setSelected(bool selected);
    CheckBox* checkBox() const { return checkBox_; }
    PixelMeter* meter() const { return meter_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Values values_;
    std::function<void()> onToggle_;
    CheckBox* checkBox_ = nullptr;
    PixelMeter* meter_ = nullptr;
    ClickTracker clicks_;
};

} // namespace Spacewren
