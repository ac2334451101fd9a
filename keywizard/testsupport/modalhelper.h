// Answering modal windows from a test: the answer runs once the window is up, on the GUI thread.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `answer` on the next modal window other than `below` (the window already open, if any),
// checking on each turn of the event loop; gives up after `turns` turns.
inline void whenModalShown(std::function<void(QWidget*)> answer, QWidget* below = nullptr,
                           int turns = 500) {
    QPointer<QWidget> guard(below);
    QTimer::singleShot(0, qApp, [answer = std::move(answer), guard, below, turns]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != below) {
            answer(modal);
        } else if (turns > 0) {
            whenModalShown(std::move(answer), guard.data(), turns - 1);
        }
    });
}
