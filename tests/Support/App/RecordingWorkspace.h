#pragma once

#include "Spacewren/Desktop/Workspace.h"

#include <QFile>
#include <QStringList>

#include <vector>

namespace TestSupport {

// Records what the views ask of the desktop; installed as the shared workspace for its lifetime.
class RecordingWorkspace : public Spacewren::Workspace {
  public:
    RecordingWorkspace() { Spacewren::Workspace::setShared(this); }
    ~RecordingWorkspace() override { Spacewren::Workspace::setShared(nullptr); }

    std::vector<QUrl> opened;
    QStringList revealed;                             // as shown
    std::vector<std::filesystem::path> revealedPaths; // as passed, bytes and all
    QStringList iconRequests;
    std::vector<std::optional<Wrenbase::FileKind>> iconKinds; // the reported kind of each request
    // How many openURL calls fail before one succeeds (-1: all fail).
    int failuresBeforeSuccess = 0;

    bool openURL(const QUrl& url) override {
        opened.push_back(url);
        return failuresBeforeSuccess >= 0 && static_cast<int>(opened.size()) > failuresBeforeSuccess;
    }
    void revealFile(const std::filesystem::path& path) override {
        revealed << QFile::decodeName(QByteArray::fromStdString(path.native()));
        revealedPaths.push_back(path);
    }
    QIcon iconForFile(const QString& path, std::optional<Wrenbase::FileKind> reported) override {
        iconRequests << path;
        iconKinds.push_back(reported);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
    QIcon applicationIcon() override { return {}; }
};

} // namespace TestSupport
