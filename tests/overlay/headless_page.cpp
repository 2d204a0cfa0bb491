/*
 * Drives a headless Chromium over its debugging protocol so that tests can open pages, evaluate
 * scripts and take pictures. The constructor starts the browser, reads the debugging port from its
 * stderr, finds the page's socket through a list fetched over HTTP, connects to it and waits for
 * the load. After that, each command goes through call, which sends a numbered message and runs
 * the event loop until the reply with that number is stored. Waits are bounded by timeOutMarginMs,
 * and failures are thrown as exceptions.
 */
#include "overlay/headless_page.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include "support/event_waits.h"

namespace {

using Clock = std::chrono::steady_clock;

// The end of what Chromium said on stderr, for a message that tells why it did not start.
QString lastLines(const QByteArray& output) {
    // Trimmed first, so that a final newline does not count as an empty last line.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QStringList last;
    // With 12 lines it starts at index 7 and takes five; with fewer than five the difference is
    // negative and it starts at 0.
    for (qsizetype k = std::max<qsizetype>(0, lines.size() - 5); k < lines.size(); ++k)
        last << QString::fromUtf8(lines[k]);
    return last.join(u'\n');
}

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

HeadlessPage::HeadlessPage(const QString& url) {
    http_.setProxy(QNetworkProxy::NoProxy);
    socket_.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(
        &socket_, &QWebSocket::textMessageReceived, &socket_, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            // Replies carry the id of their request. Events from the browser have none and are
            // dropped.
            if (message.contains(QStringLiteral("id")))
                replies_[message.value(QStringLiteral("id")).toInt()] = message;
        });
    // The order is fixed: the port is known only once the browser runs, and the socket's address
    // only once the port can be asked.
    startBrowser(url);
    socket_.open(QUrl(pageSocketUrl(url)));
    if (!processEventsUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; },
                            static_cast<int>(timeOutMarginMs)))
        throw failure(QStringLiteral("the page's debugging socket did not open: ") +
                      socket_.errorString());
    waitForLoad(url);
}

// Until the page has loaded, an expression may run in the blank page before it or fail with
// the navigation.
void HeadlessPage::waitForLoad(const QString& url) {
    // State and address are read in one expression, so both belong to the same document.
    // "complete" alone could come from the blank page.
    const QString state = QStringLiteral("document.readyState + ' ' + location.href");
    const QString loaded = QStringLiteral("complete ") + url;
    QString seen;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeOutMarginMs);
    while (!seen.startsWith(loaded) && Clock::now() < end) {
        // The condition is never true, so this is a pause of 20 ms between two tries that still
        // lets socket and process events through.
        processEventsUntil([] { return false; }, 20);
        try {
            seen = evaluate(state).toString();
        } catch (const std::runtime_error& error) {
            // The error text cannot match the expected start, so the loop goes on, and the last
            // error ends up in the message if time runs out.
            seen = QString::fromUtf8(error.what());
        }
    }
    // Checked again because the loop also ends when the time is up.
    if (!seen.startsWith(loaded))
        throw failure(QStringLiteral("the page did not load: ") + seen);
}

// Asked to close, the browser ends with all its processes; ended by a signal, some of them
// outlive it for a moment and write into the profile while it is being removed.
HeadlessPage::~HeadlessPage() {
    if (browser_.state() == QProcess::NotRunning)
        return;
    // An exception that left the destructor would end the test program, and call throws if the
    // socket closes before the answer is read.
    try {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            call(QStringLiteral("Browser.close"));
    } catch (const std::exception&) {
        // A browser that does not answer is ended below.
    }
    if (!browser_.waitForFinished(static_cast<int>(timeOutMarginMs))) {
        // A killed process still has to be waited for. The members, the profile folder among them,
        // are destroyed only after this body has ended.
        browser_.kill();
        browser_.waitForFinished(static_cast<int>(timeOutMarginMs));
    }
}

// BrowserUnavailable is thrown when Chromium is missing, does not start or opens no debugging
// port, so a caller can tell that from the plain runtime errors used for other failures.
void HeadlessPage::startBrowser(const QString& url) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty())
        throw BrowserUnavailable("no chromium on the PATH (Debian's package chromium)");
    if (!profile_.isValid())
        throw failure(QStringLiteral("no folder for the browser's profile"));
    // Debugging port 0 lets the browser pick a free port, so browsers running side by side do not
    // collide. The real number has to be read from its output below.
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-crash-reporter"),
                          QStringLiteral("--hide-scrollbars"),
                          QStringLiteral("--mute-audio"),
                          QStringLiteral("--window-size=1920,1080"),
                          QStringLiteral("--user-data-dir=") + profile_.path(),
                          QStringLiteral("--remote-debugging-port=0"),
                          url};
    // Chromium refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    // Caches and settings go to the profile folder, not to the home folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile_.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile_.path());
    browser_.setProcessEnvironment(environment);
    browser_.setStandardOutputFile(QProcess::nullDevice());
    // Connected before the start, so that no early output is missed. All of it is collected, both
    // to find the port and to explain a failed start.
    QObject::connect(&browser_, &QProcess::readyReadStandardError, &browser_,
                     [this] { browserErrors_ += browser_.readAllStandardError(); });
    browser_.start(program, arguments);
    if (!browser_.waitForStarted(static_cast<int>(timeOutMarginMs)))
        throw BrowserUnavailable("chromium did not start: " + browser_.errorString().toStdString());

    // It names the port it chose on stderr.
    static const QRegularExpression listening(
        QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    QRegularExpressionMatch match;
    processEventsUntil(
        [&] {
            // The whole text so far is searched each time, because the line may arrive in parts.
            // The slash after the digits in the pattern keeps a port that is cut in half from
            // matching. A browser that has ended stops the wait early.
            match = listening.match(QString::fromUtf8(browserErrors_));
            return match.hasMatch() || browser_.state() == QProcess::NotRunning;
        },
        static_cast<int>(timeOutMarginMs));
    if (!match.hasMatch())
        throw BrowserUnavailable("chromium did not open its debugging port; it said:\n" +
                                 lastLines(browserErrors_).toStdString());
    debuggingPort_ = match.captured(1).toInt();
}

// The page's own debugging socket, from the browser's list of targets; the page shows up
// there a moment after the browser has started.
QString HeadlessPage::pageSocketUrl(const QString& url) {
    const QString list = QStringLiteral("http://127.0.0.1:%1/json/list").arg(debuggingPort_);
    QString socketUrl;
    processEventsUntil(
        [&] {
            // An empty list is asked for again, but a failed request throws out of httpGet and
            // ends the search at once.
            const QJsonArray targets = QJsonDocument::fromJson(httpGet(list)).array();
            for (const QJsonValue& target : targets) {
                const QJsonObject entry = target.toObject();
                // The list can hold targets other than pages. The address is compared by its
                // start, so a slash or more that the browser adds at the end does no harm; if
                // several match, the last one wins.
                if (entry.value(QStringLiteral("type")).toString() == u"page" &&
                    entry.value(QStringLiteral("url")).toString().startsWith(url))
                    socketUrl = entry.value(QStringLiteral("webSocketDebuggerUrl")).toString();
            }
            return !socketUrl.isEmpty();
        },
        static_cast<int>(timeOutMarginMs));
    if (socketUrl.isEmpty())
        throw failure(QStringLiteral("the browser lists no page for ") + url);
    return socketUrl;
}

// Makes an asynchronous request look like a blocking one by running the event loop until the reply
// has finished or the time is up.
QByteArray HeadlessPage::httpGet(const QString& url) {
    QNetworkReply* reply = http_.get(QNetworkRequest(QUrl(url)));
    const bool finished =
        processEventsUntil([&] { return reply->isFinished(); }, static_cast<int>(timeOutMarginMs));
    const QByteArray body = reply->readAll();
    const QString error = reply->errorString();
    const bool failed = reply->error() != QNetworkReply::NoError;
    // Everything needed is copied out before this; Qt deletes the reply later, from the event
    // loop.
    reply->deleteLater();
    if (!finished || failed)
        throw failure(url + QStringLiteral(": ") +
                      (finished ? error : QStringLiteral("no answer")));
    return body;
}

// Returns the "result" object of the reply, which is empty if the command has nothing to report.
// Each call has a new id, so an answer that comes after its call gave up stays under its old
// number and is not taken for a later one.
QJsonObject HeadlessPage::call(const QString& method, const QJsonObject& params) {
    const int id = ++lastId_;
    const QJsonObject message{{QStringLiteral("id"), id},
                              {QStringLiteral("method"), method},
                              {QStringLiteral("params"), params}};
    socket_.sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    const bool answered = processEventsUntil(
        [&] {
            // A closed socket ends the wait too, as no answer can come any more; the check below
            // then finds no reply and throws.
            return replies_.count(id) > 0 || socket_.state() != QAbstractSocket::ConnectedState;
        },
        static_cast<int>(timeOutMarginMs));
    if (!answered || replies_.count(id) == 0)
        throw failure(method + QStringLiteral(": no answer from the browser"));
    // Copied before the entry is erased, so the map does not grow with each call.
    const QJsonObject reply = replies_[id];
    replies_.erase(id);
    if (reply.contains(QStringLiteral("error")))
        throw failure(method + QStringLiteral(": ") +
                      reply.value(QStringLiteral("error"))
                          .toObject()
                          .value(QStringLiteral("message"))
                          .toString());
    return reply.value(QStringLiteral("result")).toObject();
}

// The navigate command answers before the page has loaded. An address that cannot be reached is
// reported in an otherwise successful result, so call does not throw for it and it is checked
// here.
void HeadlessPage::open(const QString& url) {
    const QJsonObject result =
        call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
    if (result.contains(QStringLiteral("errorText")))
        throw failure(url + QStringLiteral(": ") +
                      result.value(QStringLiteral("errorText")).toString());
    waitForLoad(url);
}

// Asks for the value itself instead of a handle to an object in the page, so "1 + 2" comes back as
// the number 3. An expression that throws still counts as an answered command, so its exception is
// looked for in the result.
QJsonValue HeadlessPage::evaluate(const QString& expression) {
    const QJsonObject result =
        call(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}});
    if (result.contains(QStringLiteral("exceptionDetails")))
        throw failure(expression + QStringLiteral(" threw: ") +
                      result.value(QStringLiteral("exceptionDetails"))
                          .toObject()
                          .value(QStringLiteral("exception"))
                          .toObject()
                          .value(QStringLiteral("description"))
                          .toString());
    // This is a second, inner "result": call has already unwrapped the outer one. An expression
    // without a value, such as undefined, gives an undefined QJsonValue.
    return result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

// The size and background are set before the capture and stay set for the page afterwards. With a
// scale factor of 1, one CSS pixel is one picture pixel, so the picture measures width by height.
QByteArray HeadlessPage::screenshot(int width, int height) {
    call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), width},
          {QStringLiteral("height"), height},
          {QStringLiteral("deviceScaleFactor"), 1},
          {QStringLiteral("mobile"), false}});
    // Alpha 0 keeps what the page leaves unpainted transparent in the picture, where the browser
    // would otherwise put white; PNG can store that.
    const QJsonObject transparent{{QStringLiteral("r"), 0},
                                  {QStringLiteral("g"), 0},
                                  {QStringLiteral("b"), 0},
                                  {QStringLiteral("a"), 0}};
    call(QStringLiteral("Emulation.setDefaultBackgroundColorOverride"),
         {{QStringLiteral("color"), transparent}});
    const QJsonObject picture = call(QStringLiteral("Page.captureScreenshot"),
                                     {{QStringLiteral("format"), QStringLiteral("png")}});
    // The picture comes as Base64 text inside the JSON reply, which is plain ASCII, so Latin-1
    // loses nothing.
    return QByteArray::fromBase64(picture.value(QStringLiteral("data")).toString().toLatin1());
}
