// The pads' editor: keys typed ahead into a long text or while a long sheet
// is read, and its layout while the program quits.
#include "kit/text/NowAndLaterBoardTextView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace kr {

namespace {

std::function<void()>& beforeTypedAhead() {
  static std::function<void()> serve;
  return serve;
}

bool isReturn(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isDeletion(const QKeyEvent& event) {
  return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

} // namespace

void NowAndLaterBoardTextView::setBeforeTypedAhead(std::function<void()> serve) {
  beforeTypedAhead() = std::move(serve);
}

int NowAndLaterBoardTextView::charactersOf(const std::unique_ptr<QKeyEvent>& key) {
  return std::max(1, static_cast<int>(key->text().size()));
}

bool NowAndLaterBoardTextView::holdForSheet(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const QString text = event->text();
  const int key = event->key();
  if (key == Qt::Key_Backspace && !typedAhead_.empty() &&
      typedAhead_.back()->key() != Qt::Key_Backspace) {
    // Takes back the last key held, which nobody has seen yet.
    typedAhead_.pop_back();
  } else if (key == Qt::Key_Delete) {
    // It would delete from a text not seen yet.
    ++notKept_.characters;
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
             isReturn(*event) ||
             (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t'))) {
    // A Backspace with no key held to take back deletes where the caret is
    // given, as it would have in the sheet shown.
    typedAhead_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
    holdsForSheet_ = true;
  } else {
    return false;
  }
  event->accept();
  return true;
}

bool NowAndLaterBoardTextView::typesAtCaret(const QEvent& event) {
  if (event.type() == QEvent::InputMethod)
    return !static_cast<const QInputMethodEvent&>(event).commitString().isEmpty();
  if (event.type() != QEvent::KeyPress)
    return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.matches(QKeySequence::Paste))
    return true;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const QString text = key.text();
  return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || isReturn(key) ||
         isDeletion(key) || (!text.isEmpty() && text.at(0).isPrint());
}

bool NowAndLaterBoardTextView::focusNextPrevChild(bool next) {
  if (loading_ && !tabChangesFocus())
    return false;
  return QTextEdit::focusNextPrevChild(next);
}

void NowAndLaterBoardTextView::holdCommittedText(const QString& text) {
  typedAhead_.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, 0, Qt::NoModifier, text));
  holdsForSheet_ = true;
}

NowAndLaterBoardTextView::NotKept NowAndLaterBoardTextView::applyKeysHeldForSheet() {
  const NotKept notKept = std::exchange(notKept_, NotKept());
  if (loading_)
    return notKept;
  holdsForSheet_ = false;
  applyTypedAhead();
  return notKept;
}

NowAndLaterBoardTextView::NotKept NowAndLaterBoardTextView::dropKeysHeldForSheet() {
  NotKept notKept = std::exchange(notKept_, NotKept());
  if (!holdsForSheet_)
    return notKept;
  for (const auto& key : typedAhead_)
    notKept.characters += charactersOf(key);
  typedAhead_.clear();
  holdsForSheet_ = false;
  return notKept;
}

bool NowAndLaterBoardTextView::takeTypedAhead(QKeyEvent* event) {
  if (loading_)
    return holdForSheet(event);
  if (isReadOnly() ||
      (typedAhead_.empty() && !layoutStopped_ && document()->characterCount() <= kTypeAheadFrom))
    return false;
  // Shift changes what Return, Backspace and Delete do; the other modifiers
  // make commands.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  const QString text = event->text();
  const bool takes = isReturn(*event) || isDeletion(*event)
                         ? !(modifiers & Qt::ShiftModifier)
                         : !text.isEmpty() && text.at(0).isPrint();
  if (!takes)
    return false;
  typedAhead_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())));
  event->accept();
  if (layoutStopped_ || typeAheadPosted_)
    return true;
  // After the events queued now: the keys among them join this batch.
  typeAheadPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        typeAheadPosted_ = false;
        if (typedAhead_.empty())
          return;
        if (beforeTypedAhead())
          beforeTypedAhead()();
        applyTypedAhead();
      },
      Qt::QueuedConnection);
  return true;
}

void NowAndLaterBoardTextView::applyTypedAhead() {
  // Keys held for a sheet still read wait for it.
  if (typedAhead_.empty() || holdsForSheet_)
    return;
  if (layoutStopped_) {
    insertTypedAheadUnlaidOut();
    return;
  }
  std::vector<std::unique_ptr<QKeyEvent>> keys;
  keys.swap(typedAhead_);
  // One edit: the document tells its layout of the change once, at the end.
  // Begun at the caret, which Undo puts back there.
  QTextCursor batch = textCursor();
  if (continuesTypedAhead(*keys.front()))
    batch.joinPreviousEditBlock();
  else
    batch.beginEditBlock();
  for (const auto& key : keys)
    typeKey(key.get());
  batch.endEditBlock();
  rememberTypedAheadEnd(*keys.back());
  ensureCursorVisible();
}

NowAndLaterBoardTextView::KeyKind NowAndLaterBoardTextView::kindOf(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Backspace)
    return KeyKind::backspace;
  if (key.key() == Qt::Key_Delete)
    return KeyKind::deletion;
  const QString text = key.text();
  return !isReturn(key) && !text.isEmpty() && text.at(0).isPrint() ? KeyKind::character
                                                                   : KeyKind::other;
}

bool NowAndLaterBoardTextView::continuesTypedAhead(const QKeyEvent& first) const {
  // Characters typed on, or Backspace or Delete pressed again, where the
  // last batch ended, with nothing else done in between (no other edit, no
  // undo, the caret not moved, the typing format not changed).
  const TypedAheadEnd& end = typedAheadEnd_;
  const QTextCursor caret = textCursor();
  return end.kind != KeyKind::other && kindOf(first) == end.kind && end.document == document() &&
         end.undoSteps == document()->availableUndoSteps() &&
         end.characters == document()->characterCount() && end.caret == caret.position() &&
         !caret.hasSelection() && end.format == currentCharFormat();
}

void NowAndLaterBoardTextView::rememberTypedAheadEnd(const QKeyEvent& last) {
  typedAheadEnd_ = {document(),
                    document()->availableUndoSteps(),
                    document()->characterCount(),
                    textCursor().position(),
                    kindOf(last),
                    currentCharFormat()};
}

void NowAndLaterBoardTextView::insertTypedAheadUnlaidOut() {
  std::vector<std::unique_ptr<QKeyEvent>> keys;
  keys.swap(typedAhead_);
  // As the editor would type them, without the typing rules: they would ask
  // the layout where the caret is.
  QTextCursor caret = textCursor();
  caret.beginEditBlock();
  for (const auto& key : keys) {
    if (key->key() == Qt::Key_Backspace)
      caret.deletePreviousChar();
    else if (key->key() == Qt::Key_Delete)
      caret.deleteChar();
    else if (isReturn(*key))
      caret.insertBlock();
    else
      caret.insertText(key->text());
  }
  caret.endEditBlock();
}

void NowAndLaterBoardTextView::stopLayout() {
  if (layoutStopped_)
    return;
  layoutStopped_ = true;
  retireDocument(document());
}

void NowAndLaterBoardTextView::resumeLayout() {
  if (!layoutStopped_)
    return;
  applyTypedAhead();
  layoutStopped_ = false;
  // The editor gives its document the page width again, as after a resize.
  QResizeEvent resized(viewport()->size(), QSize(-1, -1));
  QTextEdit::resizeEvent(&resized);
  ensureCursorVisible();
}

} // namespace kr
