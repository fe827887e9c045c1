#pragma once

#include "ZorvKit/Localization/ZorvLanguageDidChange.hpp"

#include <QObject>
#include <cstdint>
#include <memory>

namespace zorv {

// The view state of a view whose texts are looked up when it draws: every announcement of a language
// change adds 1 to `languageRevision` and emits `changed`, so the view draws again and re-reads its
// texts. It holds no language of its own. The bump comes on a later turn of the GUI thread than the
// announcement (which may be posted from any thread), never inside the posting call. GUI thread only.
class ZorvLanguageAwareUIState : public QObject {
    Q_OBJECT
public:
    explicit ZorvLanguageAwareUIState(QObject* parent = nullptr);
    ~ZorvLanguageAwareUIState() override;

    std::int64_t languageRevision() const { return languageRevision_; }
    void setLanguageRevision(std::int64_t revision);

signals:
    // Any published field of the state (this one or a subclass's) changed.
    void changed();

private:
    std::int64_t languageRevision_ = 0;
    // Reset on destruction, on the GUI thread; a bump already queued then finds it gone.
    std::shared_ptr<ZorvLanguageAwareUIState*> self_;
    ZorvLanguageObservation observer_;
};

} // namespace zorv
