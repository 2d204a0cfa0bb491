#pragma once

#include <map>
#include <stdexcept>

#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

/// Chromium is not installed or does not start here; the reason is the message.
class BrowserUnavailable : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A page in headless Chromium, read while it runs over the browser's remote-debugging
/// protocol on loopback: a JavaScript expression's value, a picture of the page. Every wait is
/// bounded; a browser that answers wrongly or not at all throws std::runtime_error.
class HeadlessPage {
public:
    /// Starts Chromium with a fresh profile on the address and attaches to its page. Throws
    /// BrowserUnavailable when there is no Chromium or it cannot start.
    explicit HeadlessPage(const QString& url);
    ~HeadlessPage();
    HeadlessPage(const HeadlessPage&) = delete;
    HeadlessPage& operator=(const HeadlessPage&) = delete;

    /// Opens another address in the same page, as typing it in does.
    void open(const QString& url);
    /// The value of the expression in the page (Runtime.evaluate, returned by value).
    QJsonValue evaluate(const QString& expression);
    /// The page as a PNG picture of width x height pixels, transparent where the page is.
    QByteArray screenshot(int width, int height);

private:
    void startBrowser(const QString& url);
    QString pageSocketUrl(const QString& url);
    void waitForLoad(const QString& url);
    QJsonObject call(const QString& method, const QJsonObject& params = {});
    QByteArray httpGet(const QString& url);

    QTemporaryDir profile_;
    QProcess browser_;
    QByteArray browserErrors_;
    int debuggingPort_ = 0;
    QNetworkAccessManager http_;
    QWebSocket socket_;
    int lastId_ = 0;
    std::map<int, QJsonObject> replies_;
};
