/*
 * Lets one running program own a bus name, and lets later starts pass their request to it.
 * Claiming registers an object, then asks the bus daemon for the name; the winner stays and
 * answers calls, while a loser withdraws its object and calls Reopen on the owner. Files travel
 * the same way through a fixed set of methods, and the receiver hands its callback the sender's
 * process chain along with them. The bus name serves as interface name too, and the object path is
 * derived from it, so both sides can work out the address from the name alone.
 */
#include "SessionBus.hpp"
#include "ZorvPlatform/ProcessLineage.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/SingleInstance.hpp"

#include <algorithm>

namespace zorv::platform {
namespace {

// Replies of org.freedesktop.DBus.RequestName.
constexpr guint32 primaryOwner = 1;
// Given when this same connection already holds the name, which is as good as winning it.
constexpr guint32 alreadyOwner = 4;
// Do not wait in the queue: a second start must learn at once that the name is taken.
constexpr guint32 doNotQueue = 4;
// Limit for a single blocking call on the bus, not for a whole claim, which may make several in a
// row.
constexpr int reopenTimeoutMs = 5000;

// "org.example.App" becomes "/org/example/App". Owner and caller both use this, so a change here
// must reach both programs.
std::string objectPathFor(const std::string& busName) {
    std::string path = "/" + busName;
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

// Describes Reopen without arguments and the file methods with one list of strings. The caller
// owns the result and must unref it; it is null when the XML does not parse.
GDBusNodeInfo* interfaceFor(const std::string& busName) {
    std::string xml = "<node><interface name='" + busName + "'><method name='Reopen'/>";
    for (const auto& method : SingleInstance::fileMethods()) {
        xml += "<method name='" + method + "'><arg type='as' name='uris' direction='in'/></method>";
    }
    xml += "</interface></node>";
    return g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
}

// The process that sent a call, as the bus daemon knows the sender's connection, and the processes
// above it, each with its start time; empty when the daemon does not say or the sender is gone.
std::vector<SeenProcess> senderLineage(GDBusConnection* connection, const gchar* sender) {
    std::vector<SeenProcess> lineage;
    if (sender == nullptr) {
        return lineage;
    }
    GVariant* reply =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                                    G_DBUS_CALL_FLAGS_NONE, reopenTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) {
        return lineage;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    // Deeper than any real chain; ends the walk should it ever go round.
    constexpr int deepest = 4096;
    // A pid too large for a signed 32-bit number turns negative here, and the walk then yields
    // nothing.
    auto current = static_cast<std::int32_t>(pid);
    // The sender comes first and its ancestors follow. With parents 500, 200, 1 the list is 500,
    // 200, 1, and the walk ends at parent 0.
    for (int step = 0; step < deepest && current > 0; ++step) {
        // Both facts are needed before an entry is added. If a process vanishes midway, the list
        // ends there and keeps what was found so far.
        const auto started = processStartTime(current);
        const auto above = process::lineageOf(current);
        if (!started || !above) {
            break;
        }
        lineage.push_back({current, *started});
        current = above->parentID;
    }
    return lineage;
}

bool isFileMethod(const std::string& method) {
    const auto& methods = SingleInstance::fileMethods();
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

class SessionBusSingleInstance final : public SingleInstance {
public:
    // Blocks on the bus and settles the outcome before it returns. Either callback may be empty;
    // the calls are then answered and nothing else happens. GLib delivers incoming calls through
    // the main context of the thread that registers, so they arrive only while that context runs.
    SessionBusSingleInstance(std::string busName, std::function<void()> onReopen, FileHandler onFiles)
        : busName_(std::move(busName)), onReopen_(std::move(onReopen)), onFiles_(std::move(onFiles)) {
        connection_ = linux_impl::sessionBus();
        if (connection_ == nullptr) {
            outcome_ = Outcome::noSessionBus;
            return;
        }
        // The object answers before the name is ours, so a start racing this one never calls into nothing.
        registerObject();
        if (requestName()) {
            outcome_ = Outcome::primary;
            return;
        }
        // The name belongs to another program, or the daemon did not answer, so this object must
        // not stay reachable.
        unregisterObject();
        outcome_ = askOwnerToReopen() ? Outcome::handedOver : Outcome::ownerSilent;
    }

    // The object goes first because its registration holds a pointer to this instance. The name is
    // released only by a primary, as the other outcomes never obtained it.
    ~SessionBusSingleInstance() override {
        unregisterObject();
        if (outcome_ == Outcome::primary) {
            GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "ReleaseName",
                                                          g_variant_new("(s)", busName_.c_str()), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, reopenTimeoutMs, nullptr, nullptr);
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
        }
    }

    Outcome outcome() const override { return outcome_; }

private:
    // Runs for calls on the registered object. Each branch must answer the invocation exactly
    // once, and answering gives it up, so nothing may be read from it afterwards.
    static void handleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* instance = static_cast<SessionBusSingleInstance*>(self);
        if (g_strcmp0(method, "Reopen") == 0) {
            // Answered before the callback, so the other start is not kept waiting, or timed out,
            // by whatever reopening takes.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (instance->onReopen_) {
                instance->onReopen_();
            }
            return;
        }
        if (method != nullptr && isFileMethod(method)) {
            // The bus checked the argument against the interface: one list of strings.
            std::vector<std::string> uris;
            GVariant* list = g_variant_get_child_value(parameters, 0);
            gsize count = 0;
            // Only the array itself is allocated here; the strings belong to the list. That is why
            // they are copied before the list is released, and why the array is freed with g_free
            // alone.
            const gchar** items = g_variant_get_strv(list, &count);
            for (gsize i = 0; i < count; ++i) {
                uris.emplace_back(items[i]);
            }
            g_free(items);
            g_variant_unref(list);
            // Read while the sender waits for the answer, so it is still there to be read.
            const auto requester =
                senderLineage(instance->connection_, g_dbus_method_invocation_get_sender(invocation));
            // The answer confirms that the request arrived, not that it was carried out: the
            // callback runs after it.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (instance->onFiles_) {
                instance->onFiles_(method, uris, requester);
            }
            return;
        }
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "unknown method");
    }

    // On failure the registration number stays 0, which unregisterObject reads as nothing to undo.
    void registerObject() {
        GDBusNodeInfo* node = interfaceFor(busName_);
        if (node == nullptr || node->interfaces == nullptr || node->interfaces[0] == nullptr) {
            if (node != nullptr) {
                g_dbus_node_info_unref(node);
            }
            return;
        }
        static const GDBusInterfaceVTable vtable = {&handleCall, nullptr, nullptr, {}};
        registration_ = g_dbus_connection_register_object(connection_, objectPathFor(busName_).c_str(),
                                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
        // The registration keeps its own reference to the interface, so the node can go now.
        g_dbus_node_info_unref(node);
    }

    void unregisterObject() {
        if (registration_ != 0) {
            g_dbus_connection_unregister_object(connection_, registration_);
            // Reset so that a second call does nothing: a start that lost the name comes here from
            // the constructor and again from the destructor.
            registration_ = 0;
        }
    }

    // A missing reply counts the same as a name held by someone else.
    bool requestName() {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", busName_.c_str(), doNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            reopenTimeoutMs, nullptr, nullptr);
        if (reply == nullptr) {
            return false;
        }
        guint32 code = 0;
        g_variant_get(reply, "(u)", &code);
        g_variant_unref(reply);
        return code == primaryOwner || code == alreadyOwner;
    }

    // True means that the owner answered within the time limit. An error reply also comes back as
    // null and so counts as silence.
    bool askOwnerToReopen() {
        GVariant* reply = g_dbus_connection_call_sync(connection_, busName_.c_str(), objectPathFor(busName_).c_str(),
                                                      busName_.c_str(), "Reopen", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, reopenTimeoutMs, nullptr, nullptr);
        if (reply == nullptr) {
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    std::string busName_;
    std::function<void()> onReopen_;
    FileHandler onFiles_;
    // Borrowed from sessionBus(), so it is never unreferenced here.
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    Outcome outcome_ = Outcome::noSessionBus;
};

} // namespace

// Without a file handler the file methods are still offered and answered, but their lists are
// dropped.
std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& busName, std::function<void()> onReopen) {
    return std::make_unique<SessionBusSingleInstance>(busName, std::move(onReopen), nullptr);
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& busName, std::function<void()> onReopen,
                                                      FileHandler onFiles) {
    return std::make_unique<SessionBusSingleInstance>(busName, std::move(onReopen), std::move(onFiles));
}

// The one list behind the interface description, the check on incoming calls and the check before
// sending. A name added here is offered and accepted at once, and reaches the file handler as its
// method argument.
const std::vector<std::string>& SingleInstance::fileMethods() {
    static const std::vector<std::string> methods = {"ForceKillApps", "KillProcessesLockingFiles", "OpenFiles"};
    return methods;
}

// Returns false without a bus, for a method not in the list, or when no good reply comes in time.
// True says only that the receiver took the list.
bool SingleInstance::sendFiles(const std::string& busName, const std::string& method,
                               const std::vector<std::string>& uris) {
    GDBusConnection* connection = linux_impl::sessionBus();
    if (connection == nullptr || !isFileMethod(method)) {
        return false;
    }
    // Holds borrowed pointers into the texts of uris; building the message copies them.
    std::vector<const gchar*> items;
    for (const auto& uri : uris) {
        items.push_back(uri.c_str());
    }
    // The "^as" format finds the end of the array by this null. With no uris it is the only
    // element, and an empty list is sent.
    items.push_back(nullptr);
    // Auto-start is off, so the bus does not launch a program to receive the files; with no owner
    // the call fails.
    GVariant* reply =
        g_dbus_connection_call_sync(connection, busName.c_str(), objectPathFor(busName).c_str(), busName.c_str(),
                                    method.c_str(), g_variant_new("(^as)", items.data()), nullptr,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, reopenTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace zorv::platform
