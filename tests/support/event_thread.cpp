/*
 * Lets one thread run work in another by posting it to an object that lives there, and waits for
 * the result.
 */
#include "support/event_thread.h"

#include <QMetaObject>
#include <QObject>

EventThread::EventThread() : anchor_(new QObject) {
    anchor_->moveToThread(&thread_);
    thread_.start();
}

EventThread::~EventThread() {
    // The object is deleted in its own thread while the loop still runs; after quit() this call
    // would wait for ever.
    run([this] { delete anchor_; });
    thread_.quit();
    thread_.wait();
}

void EventThread::run(const std::function<void()>& work) {
    // Work must not call run() again from inside the thread: a blocking call to the own thread
    // deadlocks.
    QMetaObject::invokeMethod(anchor_, work, Qt::BlockingQueuedConnection);
}
