/*
 * Turns each announced language change into a queued bump of the revision. The observer captures
 * only a weak pointer and posts to the application object, so this state is touched solely in the
 * queued call, once the lock has succeeded.
 */
#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace zorv {

ZorvLanguageAwareUIState::ZorvLanguageAwareUIState(QObject* parent)
    : QObject(parent), self_(std::make_shared<ZorvLanguageAwareUIState*>(this)) {
    std::weak_ptr<ZorvLanguageAwareUIState*> weak = self_;
    observer_ = observeLanguageChange([weak](ZorvLanguage) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        // Queued even from the GUI thread, so the bump never happens inside the announcement.
        QMetaObject::invokeMethod(
            application,
            [weak] {
                if (auto self = weak.lock()) {
                    (*self)->setLanguageRevision((*self)->languageRevision() + 1);
                }
            },
            Qt::QueuedConnection);
    });
}

ZorvLanguageAwareUIState::~ZorvLanguageAwareUIState() {
    // Cancelled before `self_` is dropped, so the observer is ended first and bumps already queued
    // then fail to lock.
    observer_.cancel();
    self_.reset();
}

void ZorvLanguageAwareUIState::setLanguageRevision(std::int64_t revision) {
    languageRevision_ = revision;
    emit changed();
}

} // namespace zorv
