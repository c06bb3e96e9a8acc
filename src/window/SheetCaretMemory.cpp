#include "window/SheetCaretMemory.h"

#include "kit/text/NowAndLaterBoardTextView.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace kr {

namespace {

// A key that moves the caret from where it is shown.
bool isNavigation(const QEvent& event) {
  if (event.type() != QEvent::KeyPress)
    return false;
  switch (static_cast<const QKeyEvent&>(event).key()) {
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_Home:
  case Qt::Key_End:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    return true;
  default:
    return false;
  }
}

} // namespace

SheetCaretMemory::SheetCaretMemory(QTextEdit& text, std::function<QString()> shownSheet)
    : QObject(&text), text_(text), shownSheet_(std::move(shownSheet)) {
  text.installEventFilter(this);
  text.viewport()->installEventFilter(this);
  // Moved or selecting once the sheet is shown (by a key, a click, the pad
  // putting it under a new sheet's title, a template), the caret is where
  // the user is.
  connect(&text, &QTextEdit::cursorPositionChanged, this, [this] { placed_ = true; });
  connect(&text, &QTextEdit::selectionChanged, this, [this] { placed_ = true; });
}

void SheetCaretMemory::sheetLeaving() {
  // Not once its text has left the editor (a long one, written away).
  if (placed_ && !sheet_.isEmpty() && text_.document() == document_)
    carets_.insert(sheet_, text_.textCursor().position());
}

void SheetCaretMemory::sheetShown() {
  sheet_ = shownSheet_();
  document_ = text_.document();
  placed_ = false;
}

void SheetCaretMemory::placeForKeyboard() {
  if (placed_ || text_.hasFocus())
    return;
  place();
}

void SheetCaretMemory::place() {
  QTextCursor cursor(text_.document());
  const int end = std::max(0, text_.document()->characterCount() - 1);
  cursor.setPosition(std::clamp(carets_.value(sheet_, end), 0, end));
  text_.setTextCursor(cursor);
  placed_ = true;
}

bool SheetCaretMemory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_.viewport()) {
    // A click places the caret, where it is already too.
    if (event->type() == QEvent::MouseButtonPress)
      placed_ = true;
    return false;
  }
  if (watched != &text_)
    return false;
  if (event->type() == QEvent::FocusOut) {
    sheetLeaving();
  } else if (event->type() == QEvent::FocusIn) {
    // Given the keyboard (a click, Tab, the program), not merely back with
    // its window: the caret stays where it is shown.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
      placed_ = true;
  } else if (!placed_ && isNavigation(*event)) {
    placed_ = true;
  } else if (!placed_ && text_.hasFocus() && !text_.isReadOnly() &&
             NowAndLaterBoardTextView::typesAtCaret(*event)) {
    // Typed in a sheet just shown, whether it came before the keys or
    // after them: they go where the caret is given to it.
    place();
  }
  return false;
}

} // namespace kr
