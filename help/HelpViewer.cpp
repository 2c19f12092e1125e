/*
 * Shows the pages of one compiled help file in a text browser, with contents and index tabs that
 * start hidden. The browser fetches pages, images and style sheets through the same ChmFile object
 * that LoadFile opens, so opening another file changes what it reads. LoadFile fills the tabs but
 * shows no page; that takes a call to ShowTopic or ShowContext afterwards. Tabs, Home and context
 * ids go through ShowTopic, which ignores objects the file does not have, while Back, Forward and
 * links within the file are left to QTextBrowser.
 */
#include "help/HelpViewer.h"

#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace merlow::help {
namespace {

// Item data role for a topic's object path, set in FillNavigation and read by the click handlers.
constexpr int kLocalRole = Qt::UserRole;

// A printer: the style has no picture of one, and without an icon theme the
// desktop offers none either.
QIcon DrawnPrinterIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 3.5, 13, 9));          // paper going in
    // Painted back to front: the body, from 11.5 down, covers the foot of the sheet that ends at
    // 12.5, and the page from 19.5 then covers the body's lower edge at 23.5.
    p.setBrush(QColor(0x90, 0x98, 0xa0));
    p.drawRoundedRect(QRectF(3.5, 11.5, 25, 12), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 19.5, 15, 9));          // the printed page
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    return QIcon(pixmap);
}

} // namespace

QVariant ChmBrowser::loadResource(int type, const QUrl& name) {
    const QByteArray data = chm_.Read(name.path());
    if (data.isEmpty())
        return {};
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(data);
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HtmlHelpViewer"));
    setWindowTitle(QStringLiteral("HH Window"));
    resize(560, 560);

    browser_ = new ChmBrowser(chm_, this);
    browser_->setObjectName(QStringLiteral("HelpTopic"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    // Links that leave the help file go to the desktop's browser.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("file")) {
            QDesktopServices::openUrl(url);
            // Calling setSource in this slot makes QTextBrowser give up its own navigation to the
            // link, so the current page stays.
            browser_->setSource(browser_->source());
        }
    });

    // The order matters: the splitter needs navigation_, and the toolbar connects to browser_,
    // which is created above.
    BuildNavigation();
    QToolBar* toolbar = BuildToolBar();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(navigation_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    // The 220 for the tabs is also the amount by which ToggleNavigation changes the window's
    // width.
    splitter->setSizes({220, 540});
    // A single pane at first; the expand button shows contents and index.
    navigation_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);
}

// The contents and index tabs; a click opens the topic.
void HelpViewer::BuildNavigation() {
    contents_ = new QTreeWidget(this);
    contents_->setHeaderHidden(true);
    index_ = new QListWidget(this);
    navigation_ = new QTabWidget(this);
    navigation_->addTab(contents_, QStringLiteral("Contents"));
    navigation_->addTab(index_, QStringLiteral("Index"));
    auto open = [this](const QString& local) {
        // A heading without a topic of its own has an empty path.
        if (!local.isEmpty())
            ShowTopic(local);
    };
    connect(contents_, &QTreeWidget::itemClicked, this,
            [open](QTreeWidgetItem* item) { open(item->data(0, kLocalRole).toString()); });
    // Activation covers the Enter key, the click below covers the mouse. Where a single click also
    // activates, the same topic is merely asked for twice.
    connect(index_, &QListWidget::itemActivated, this,
            [open](QListWidgetItem* item) { open(item->data(kLocalRole).toString()); });
    connect(index_, &QListWidget::itemClicked, this,
            [open](QListWidgetItem* item) { open(item->data(kLocalRole).toString()); });
}

// Expand, Back, the options button and Print.
QToolBar* HelpViewer::BuildToolBar() {
    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* expand = toolbar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                         QStringLiteral("Hide or show the contents"));
    expand->setObjectName(QStringLiteral("Expand"));
    connect(expand, &QAction::triggered, this, &HelpViewer::ToggleNavigation);
    QAction* back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("Back"));
    // There is no history yet; from here on the backwardAvailable signal switches the button.
    back->setEnabled(false);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    toolbar->addWidget(BuildOptionsButton(toolbar));
    QAction* print = toolbar->addAction(QIcon::fromTheme(QStringLiteral("document-print"), DrawnPrinterIcon()),
                                        QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("Print"));
    connect(print, &QAction::triggered, this, &HelpViewer::PrintTopic);
    return toolbar;
}

// The options button: the navigation commands and printing in one menu.
QToolButton* HelpViewer::BuildOptionsButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Options"));
    button->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    button->setToolTip(QStringLiteral("Options"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QAction* tabs = menu->addAction(QStringLiteral("Show tabs"), this, &HelpViewer::ToggleNavigation);
    // The tabs can also be switched from the toolbar, so the wording is chosen each time the menu
    // opens.
    connect(menu, &QMenu::aboutToShow, this,
            [this, tabs] { tabs->setText(NavigationShown() ? QStringLiteral("Hide tabs") : QStringLiteral("Show tabs")); });
    QAction* back = menu->addAction(QStringLiteral("Back"), browser_, &QTextBrowser::backward);
    QAction* forward = menu->addAction(QStringLiteral("Forward"), browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    back->setEnabled(false);
    forward->setEnabled(false);
    menu->addAction(QStringLiteral("Home"), this, [this] { ShowTopic(chm_.DefaultTopic()); });
    menu->addAction(QStringLiteral("Refresh"), browser_, &QTextBrowser::reload);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Print..."), this, &HelpViewer::PrintTopic);
    button->setMenu(menu);
    return button;
}

bool HelpViewer::LoadFile(const QString& path) {
    // Asking for the same file again keeps its page and history. After a failed open IsOpen() is
    // false, so the same path is tried anew.
    if (path == path_ && chm_.IsOpen())
        return true;
    path_ = path;
    browser_->clear();
    // History entries are paths inside the old file and would be looked up in the new one.
    browser_->clearHistory();
    const bool opened = chm_.Open(path);
    // Runs after a failed open too: ChmFile then returns empty lists, which leaves both tabs
    // empty.
    FillNavigation();
    return opened;
}

void HelpViewer::FillNavigation() {
    contents_->clear();
    index_->clear();
    QList<QTreeWidgetItem*> parents;
    for (const HelpEntry& e : chm_.Contents()) {
        // parents is the chain of items down to the last one added; cutting it to Depth leaves the
        // new item's parent at its end. Depths 0, 1, 1, 0 give a root, two children of it and a
        // second root. If a depth skips a level, min leaves the chain uncut and the item goes
        // under the last one added.
        parents.resize(std::min<qsizetype>(parents.size(), e.Depth));
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.Name);
        item->setData(0, kLocalRole, e.Local);
        parents.append(item);
    }
    contents_->expandAll();
    for (const HelpEntry& e : chm_.Index()) {
        auto* item = new QListWidgetItem(e.Name, index_);
        item->setData(kLocalRole, e.Local);
    }
}

void HelpViewer::ShowTopic(const QString& objectPath) {
    // The check uses the path without its fragment, the browser gets the whole: for
    // /main.htm#setup the object /main.htm must exist, and the browser then goes to setup. A topic
    // that is not found leaves the current page.
    if (objectPath.isEmpty() || !chm_.Exists(QUrl(objectPath).path()))
        return;
    browser_->setSource(QUrl(objectPath), QTextDocument::HtmlResource);
}

void HelpViewer::ShowContext(int contextId) {
    // A negative id wraps to a large unsigned one, -1 to 4294967295. An id that leads to no object
    // in the file shows the default topic.
    QString topic = chm_.ResolveContext(static_cast<quint32>(contextId));
    ShowTopic(topic.isEmpty() ? chm_.DefaultTopic() : topic);
}

void HelpViewer::ToggleNavigation() {
    // isHidden() tells the pane's own setting, so it also works before the window is shown, when
    // isVisible() would be false.
    const bool show = navigation_->isHidden();
    navigation_->setVisible(show);
    // A window 560 wide grows to 780 and shrinks back, so the topic pane keeps roughly its width.
    resize(width() + (show ? 1 : -1) * 220, height());
}

bool HelpViewer::NavigationShown() const { return !navigation_->isHidden(); }

QString HelpViewer::CurrentTopic() const { return browser_->source().path(); }

void HelpViewer::PrintTopic() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The dialog puts the user's choices into printer, so print() must be given that same object.
    if (dialog.exec() == QDialog::Accepted)
        browser_->document()->print(&printer);
}

} // namespace merlow::help
