#pragma once

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Model/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A model over a scripted engine, with candidates made from real files in the fixture's home folder.
class PageFixture : public ModelFixture {
  protected:
    PageFixture() {
        engine.removeScript = ScriptedEngine::removingAll();
        make();
    }

    // A candidate for a real file of `bytes` bytes under the home folder.
    Wrenbase::CleanupCandidate file(const std::string& relative, std::int64_t bytes,
                                    Wrenbase::CleanupKind kind,
                                    Wrenbase::RebuildCost cost = Wrenbase::RebuildCost::automatic,
                                    bool preselected = false) const {
        const auto path = home / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        Wrenbase::CleanupCandidate made(path, bytes, kind, cost);
        made.preselected = preselected;
        return made;
    }

    // The model as a finished scan leaves it.
    void scanned(const Spacewren::CandidateList& candidates) {
        model->setCandidates(candidates);
        model->setHasScanned(true);
        model->setIsScanning(false);
    }

    // The model in one state of the scan road: what a scan found, whether one has finished, whether one runs.
    void scanState(const Spacewren::CandidateList& candidates, bool hasScanned, bool isScanning) {
        model->setCandidates(candidates);
        model->setHasScanned(hasScanned);
        model->setIsScanning(isScanning);
    }

    // The scaffold's headline and detail line as shown; none while hidden.
    static std::optional<QString> headlineOf(Spacewren::SectionScaffold& scaffold) {
        if (!scaffold.smallTitle()->isVisibleTo(&scaffold)) {
            return std::nullopt;
        }
        return scaffold.bigText()->text();
    }
    static std::optional<QString> detailOf(Spacewren::SectionScaffold& scaffold) {
        auto* label = scaffold.detailLabel();
        return label->isVisibleTo(&scaffold) ? std::optional(label->text()) : std::nullopt;
    }

    // A page over the model at the main window's page size.
    template <typename Page, typename... Args> std::unique_ptr<Page> pageOver(Args&&... args) {
        auto page = std::make_unique<Page>(*model, std::forward<Args>(args)...);
        page->resize(851, 740);
        return page;
    }

    static std::vector<std::string> ids(const Spacewren::CandidateList& list) {
        std::vector<std::string> result;
        for (const auto& candidate : list) {
            result.push_back(candidate.id);
        }
        return result;
    }
    static std::vector<std::string> ids(const std::vector<const Wrenbase::CleanupCandidate*>& list) {
        std::vector<std::string> result;
        for (const auto* candidate : list) {
            result.push_back(candidate->id);
        }
        return result;
    }

    // Writes the widget's picture where the test run keeps its screenshots; returns the file.
    static QString screenshot(QWidget& widget, const QString& name) {
        const QString folder = QDir::temp().filePath(QStringLiteral("spacewren-page-shots"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        widget.grab().save(path);
        return path;
    }
};

} // namespace TestSupport
