/*
 * Answers whether another copy of the program already runs, in one of two ways chosen by
 * X11Connection. With an X11 connection, AnotherInstanceRunning walks the top-level windows and
 * compares class and caption. Without one it tries to connect to a local socket, whose name
 * SocketName builds the same way for the asking copy and for the listening one. ListenAsInstance
 * opens that socket, so the question has to be asked before it is called, or a copy would find
 * itself.
 */
#include "app/WindowClass.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace merlow::app {
namespace {

// Null on any platform but xcb, which sends the callers down the socket path. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create an atom it does not know yet. Replies are allocated with malloc,
// hence free as the deleter.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length limit counts 32-bit units, so 4096 means at most 16384 bytes; anything longer is cut.
// A missing property, or one of another type, comes back empty.
QByteArray Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, type, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &free);
    if (!reply)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QByteArray list = Property(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Ids are 4 bytes each: a 12-byte list gives three windows.
    std::vector<xcb_window_t> windows(list.size() / sizeof(xcb_window_t));
    if (!windows.empty()) {
        memcpy(windows.data(), list.constData(), windows.size() * sizeof(xcb_window_t));
        return windows;
    }
    // No window manager keeps a client list: the children of the root.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

QString WindowClass(xcb_connection_t* c, xcb_window_t w) {
    // "a\0b\0" splits into "a", "b" and an empty tail, so index 1 is the class and index 0 the
    // instance.
    const QList<QByteArray> parts = Property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
}

QString WindowCaption(xcb_connection_t* c, xcb_window_t w) {
    const QByteArray utf8 = Property(c, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    return QString::fromLatin1(Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QString SocketName(const char* windowClass, const QString& caption) {
    // User 1000 with class TfrmMain and caption " MERLOW" gives "merlow-1000-TfrmMain-MERLOW".
    // Class and caption go in through one arg call, so a "%" in either is not taken for a
    // placeholder.
    QString name = QStringLiteral("merlow-%1-%2-%3")
                       .arg(getuid())
                       .arg(QLatin1String(windowClass), caption.trimmed());
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

bool CaptionMatches(const QString& caption, const QString& captionStart) {
    // " MERLOW" matches "MERLOW", while a caption without a leading character loses its M and does
    // not.
    return caption.mid(1).startsWith(captionStart, Qt::CaseSensitive);
}

void SetX11WindowClass(QWidget* window, const char* instance, const char* windowClass) {
    xcb_connection_t* c = X11Connection();
    if (!c)
        return;
    QByteArray value = QByteArray(instance) + '\0' + QByteArray(windowClass) + '\0';
    // winId() creates the native window if there is none yet, so this works before the window is
    // shown. The size counts both terminating zeros.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                        value.constData());
    xcb_flush(c);
}

bool AnotherInstanceRunning(const char* windowClass, const QString& captionStart) {
    if (xcb_connection_t* c = X11Connection()) {
        for (xcb_window_t w : TopLevelWindows(c)) {
            if (WindowClass(c, w) == QLatin1String(windowClass) &&
                CaptionMatches(WindowCaption(c, w), captionStart))
                return true;
        }
        // With a window list its answer is final; no socket is tried, as ListenAsInstance opens
        // none there.
        return false;
    }
    QLocalSocket socket;
    // The space stands for the skipped first caption character and is trimmed off again. The names
    // meet only if the running copy's trimmed caption equals `captionStart` in full.
    socket.connectToServer(SocketName(windowClass, QLatin1Char(' ') + captionStart));
    return socket.waitForConnected(500);
}

QString ListenAsInstance(QWidget* mainWindow, const char* windowClass, const QString& caption) {
    if (X11Connection())
        return {};
    auto* server = new QLocalServer(mainWindow);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = SocketName(windowClass, caption);
    // This would also take the name from a living copy, so it relies on AnotherInstanceRunning
    // having said no.
    QLocalServer::removeServer(name); // a socket file left by a copy that crashed
    if (!server->listen(name))
        return server->errorString();
    // Being able to connect is the whole answer, so each caller is hung up on without any data.
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* s = server->nextPendingConnection())
            s->disconnectFromServer();
    });
    return {};
}

} // namespace merlow::app
