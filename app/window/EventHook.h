// Lets the window handle events of a control that has no handler slot of its
// own (key releases of an edit field, the mouse on a small panel), before the
// control itself sees them.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

class TEventHook : public QObject {
 public:
  // The handler answers true when it has consumed the event.
  using THandler = std::function<bool(QEvent*)>;

  // The hook belongs to the target and lives as long as it does.
  TEventHook(QObject* target, THandler handler) : QObject(target), Handler(std::move(handler)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return Handler(event); }

 private:
  THandler Handler;
};
