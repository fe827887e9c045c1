/*
 * Moves an item to the desktop's trash through GIO and reports the result as a flag with an error
 * text, empty on success. The call blocks until GIO is done.
 */
#include "ZorvPlatform/Trash.hpp"

#include <gio/gio.h>

namespace zorv::platform {
namespace {

class FreedesktopTrash final : public Trash {
public:
    TrashOutcome moveToTrash(const std::filesystem::path& item) override {
        GFile* file = g_file_new_for_path(item.c_str());
        GError* error = nullptr;
        const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
        TrashOutcome outcome{moved, {}};
        if (error != nullptr) {
            // Taken before g_error_free, which releases the message too.
            outcome.errorDescription = error->message != nullptr ? error->message : "";
            g_error_free(error);
        }
        g_object_unref(file);
        return outcome;
    }
};

} // namespace

std::shared_ptr<Trash> makeTrash() {
    return std::make_shared<FreedesktopTrash>();
}

} // namespace zorv::platform
