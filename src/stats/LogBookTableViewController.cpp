/*
 * Drives the log book list through three helpers: a list model that reports only a row count, a
 * delegate that paints each row from a LogBookColumnView, and a row-height provider that estimates
 * heights from objective lengths until rows are measured. Everything reads the slice vector of the
 * data set taken at the last reload. reloadSystemLog swaps that set inside a model reset and
 * clears the estimate and both caches, so nothing keyed by row index outlives the set it was made
 * for. Measured heights and laid-out objectives are cached by row and rounded width, and the
 * document cache is shared by heightOfRow and rowView. Row menus copy the data set's shared
 * pointer so their actions stay valid across reloads.
 */
#include "stats/LogBookTableViewController.h"

#include "art/KorvaneStyleKit.h"
#include "engine/FullDataSet.h"
#include "engine/FullTimeSlice.h"
#include "engine/LogFileManager.h"
#include "engine/StateMachine.h"
#include "kit/SmartMenuItem.h"
#include "kit/text/ObjectiveTextView.h"
#include "kit/walls/LayoutConstraintMaker.h"
#include "kit/walls/Wall.h"
#include "platform/MenuTitle.h"
#include "platform/drawing/SystemFont.h"
#include "platform/layout/ConstraintLayout.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/services/UrlOpenerAPI.h"
#include "platform/settings/UserDefaults.h"
#include "stats/LogBookHeightEstimate.h"
#include "stats/LogBookTableView.h"

#include <QAbstractListModel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace kr {

namespace {

QFont helvetica(double size) { return namedFontOrSystemFont(QStringLiteral("Helvetica"), size); }

// Bundles a font size, colour, right alignment and white-shadow flag into the attributes that the
// static look accessors below cache.
LogBookTextAttributes look(double size, const QColor& color, bool right, bool shadow = false) {
  LogBookTextAttributes attributes;
  attributes.font = helvetica(size);
  attributes.color = color;
  attributes.alignRight = right;
  attributes.whiteShadow = shadow;
  return attributes;
}

// An empty vector with static lifetime, so dataSet() can return a reference even when no data set
// is loaded yet.
const std::vector<const FullTimeSlice*>& noSlices() {
  static const std::vector<const FullTimeSlice*> none;
  return none;
}

// The title of a link's menu item.
bool isTaskLink(const QString& text) {
  // Matches by scheme prefix only; such links are opened quietly, so no complaint appears when
  // nothing handles them.
  return text.startsWith(QLatin1String("korvaner2things:")) ||
         text.startsWith(QLatin1String("omnifocus:"));
}

// Task links get a fixed title chosen by prefix; any other link is shown in full, quoted, as its
// encoded text.
QString linkTitle(const QString& text) {
  if (text.startsWith(QLatin1String("korvaner2things:")))
    return QStringLiteral("Show task in Things");
  if (text.startsWith(QLatin1String("omnifocus:")))
    return QStringLiteral("Show task in OmniFocus");
  return QStringLiteral("Open \"%1\"").arg(text);
}

} // namespace

// The rows for the list: only their number; the delegate draws them.
class LogBookTableViewController::Model final : public QAbstractListModel {
public:
  explicit Model(LogBookTableViewController& owner) : owner_(owner) {}
  int rowCount(const QModelIndex& parent) const override {
    // Only the invalid root has children, so the view sees a flat list with one row per slice.
    return parent.isValid() ? 0 : owner_.numberOfRows();
  }
  // Returns nothing for any role: the delegate draws each row from the controller, not from model
  // data.
  QVariant data(const QModelIndex&, int) const override { return {}; }
  // Runs the change between the begin and end of a reset, so the view drops its rows before the
  // data set is swapped and asks for the new count only afterwards.
  void reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }

private:
  LogBookTableViewController& owner_;
};

// Measures and paints the rows.
class LogBookTableViewController::Delegate final : public QStyledItemDelegate {
public:
  explicit Delegate(LogBookTableViewController& owner) : owner_(owner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // An index past the end gets no view and is left unpainted.
    const std::optional<LogBookColumnView> row = owner_.rowView(index.row());
    if (!row)
      return;
    // Only the row whose pull-down the list reports as held is drawn pressed; the list pointer is
    // checked because it is a QPointer and may already be gone.
    const bool pressed =
        owner_.tableView() && owner_.tableView()->pressedPullDownRow() == index.row();
    row->draw(painter, QRectF(option.rect), pressed);
  }

private:
  LogBookTableViewController& owner_;
};

// The rows' heights for the list: estimated from the objectives' lengths, or
// measured.
class LogBookTableViewController::Heights final : public LogBookTableView::RowHeights {
public:
  explicit Heights(LogBookTableViewController& owner) : owner_(owner) {}
  int estimatedRowHeight(int row, int columnWidth) override {
    // The paragraph lengths of a data set are taken at its first estimate.
    if (!estimate.isPrepared())
      estimate.prepare(owner_.dataSet());
    // Rounds up so the list never gets less than the fractional estimate, e.g. 87.2 becomes 88.
    return int(std::ceil(estimate.rowHeight(row, columnWidth)));
  }
  // The width argument is ignored: heightOfRow uses the controller's current column width and its
  // cache.
  int measuredRowHeight(int row, int) override { return int(std::ceil(owner_.heightOfRow(row))); }

  LogBookHeightEstimate estimate;

private:
  LogBookTableViewController& owner_;
};

namespace {

// Measured heights kept, over all rows and widths.
constexpr int kHeightsKept = 50000;
// Laid-out objectives kept: each costs its characters and this much more.
constexpr int kDocumentOverhead = 500;
// Room for about 400 documents with empty objectives; each kept document costs its character count
// plus the overhead, so a 1500-character objective takes 2000 of the 200000.
constexpr int kDocumentCostKept = 400 * kDocumentOverhead;

} // namespace

// A null log file manager falls back to the shared one, while a null defaults pointer is kept and
// resolved at each use. Both caches get their total cost here, and the view is built now unless
// the build is delayed.
LogBookTableViewController::LogBookTableViewController(bool delayed, LogFileManager* logFiles,
                                                       UserDefaults* defaults)
    : NiblessViewController(delayed),
      logFiles_(logFiles ? logFiles : &LogFileManager::sharedInstance()), defaults_(defaults),
      rowHeights_(std::make_unique<Heights>(*this)), heights_(kHeightsKept),
      documents_(kDocumentCostKept) {
  if (!delayedBuild)
    build();
}

LogBookTableViewController::~LogBookTableViewController() {
  // The list goes before the model and delegate it asks.
  if (QWidget* root = view(); root && !root->parent())
    setView(nullptr);
  else if (tableView_) {
    // Otherwise the list lives on under another parent, so it is cut off from the heights,
    // delegate and model, which this controller owns and which die with it.
    tableView_->setRowHeights(nullptr);
    tableView_->setItemDelegate(nullptr);
    tableView_->setModel(nullptr);
  }
}

void LogBookTableViewController::build() {
  auto* root = new Wall;
  root->setIdentifier(QStringLiteral("Log Book"));
  setView(root);

  tableView_ = new LogBookTableView;
  tableView_->setObjectName(QStringLiteral("logBookTableView"));
  // The model and delegate are parented to the controller, not to the list, so they are deleted
  // with the controller; rowHeights_ owns the heights object.
  model_ = new Model(*this);
  model_->setParent(this);
  delegate_ = new Delegate(*this);
  delegate_->setParent(this);
  tableView_->setModel(model_);
  tableView_->setItemDelegate(delegate_);
  tableView_->setRowHeights(rowHeights_.get());
  // The keys reach the list whenever the pad has the focus.
  root->setFocusProxy(tableView_);
  ConstraintLayout::addSubview(root, tableView_);
  LayoutConstraintMaker make(tableView_);
  make.fillContainer();
  ConstraintLayout::of(root)->addConstraints(make.constraints());
  connect(tableView_, &LogBookTableView::pullDownClicked, this,
          [this](int row, const QPoint& anchor) { openRowMenu(row, anchor); });

  // Loads the current data set before subscribing, so the first rows show at once; later changes
  // arrive through logFilesWereUpdated.
  reloadSystemLog();
  logFiles_->addListener(this);
}

const std::vector<const FullTimeSlice*>& LogBookTableViewController::dataSet() const {
  return fullDataSet_ ? fullDataSet_->timeSlices() : noSlices();
}

void LogBookTableViewController::reloadSystemLog() {
  // All four steps run inside the reset. The estimate's prepared lengths and both caches are keyed
  // by row index, so they must go along with the old set.
  auto change = [this] {
    fullDataSet_ = logFiles_->currentFullDataSet();
    rowHeights_->estimate.clear();
    heights_.clear();
    documents_.clear();
  };
  // Before build there is no model to reset, so the change runs directly.
  if (model_)
    model_->reset(change);
  else
    change();
  // An empty book says so once the logs have been read, not while they are.
  if (tableView_)
    tableView_->setEmptyText(dataSet().empty() && logFiles_->hasFinishedAReload()
                                 ? QStringLiteral("No time slices logged yet.")
                                 : QString());
}

void LogBookTableViewController::logFilesWereUpdated() { reloadSystemLog(); }

double LogBookTableViewController::columnWidth() const {
  // Zero before the list exists.
  return tableView_ ? double(tableView_->columnWidth()) : 0.0;
}

quint64 LogBookTableViewController::rowAtWidth(int row, double width) {
  // Puts the row in the high 32 bits and the width, rounded to a whole point, in the low 32; e.g.
  // row 3 at width 412.6 gives (3 << 32) | 413. Widths less than half a point apart share an
  // entry.
  return (quint64(quint32(row)) << 32) | quint32(qRound(width));
}

int LogBookTableViewController::measuredRowCount() const {
  return tableView_ ? tableView_->rowLayout().measuredCount() : 0;
}

// Out-of-range rows are 0. On a cache miss, the objective is laid out through the document cache
// and the band and tag lines are added; the result is stored at cost one.
double LogBookTableViewController::heightOfRow(int row) {
  if (row < 0 || row >= numberOfRows())
    return 0.0;
  const quint64 key = rowAtWidth(row, columnWidth());
  if (const double* known = heights_.object(key))
    return *known;
  const FullTimeSlice& slice = *dataSet()[std::size_t(row)];
  const double height =
      documentOfRow(row)->size().height() + heightBeyondObjective(slice, columnWidth());
  // QCache takes ownership of the new double and may evict entries at once, so the local value is
  // returned rather than the cached pointer.
  heights_.insert(key, new double(height));
  return height;
}

// The returned shared_ptr keeps the document alive for its caller even if the cache evicts its own
// copy meanwhile.
std::shared_ptr<QTextDocument> LogBookTableViewController::documentOfRow(int row) {
  const double width = columnWidth();
  const quint64 key = rowAtWidth(row, width);
  if (const auto* cached = documents_.object(key))
    return *cached;
  auto document = objectiveDocument(*dataSet()[std::size_t(row)], width);
  // One longer than everything kept is not kept.
  documents_.insert(key, new std::shared_ptr<QTextDocument>(document),
                    qsizetype(document->characterCount()) + kDocumentOverhead);
  return document;
}

double LogBookTableViewController::estimatedRowHeight(const FullTimeSlice& slice,
                                                      double columnWidth) {
  // Uses the estimate's static form, which takes this one slice's lengths instead of a prepared
  // set.
  return LogBookHeightEstimate::rowHeight(slice, columnWidth);
}

std::shared_ptr<QTextDocument>
LogBookTableViewController::objectiveDocument(const FullTimeSlice& slice, double columnWidth) {
  auto document = std::make_shared<QTextDocument>();
  // No undo history and no margin, so the document's height is its laid-out text alone.
  document->setUndoRedoEnabled(false);
  document->setDocumentMargin(0);
  document->setDefaultFont(objectiveLabelAttributes().font);
  // An objective that is not available as rich text leaves the document empty.
  if (std::optional<RichText> text = slice.objectiveRichText()) {
    // Drops one trailing paragraph end so the row does not grow by an empty last line; e.g. two
    // paragraphs ending in a paragraph end lay out as two lines, not three.
    if (text->plainText().endsWith(QChar(RichText::kParagraphEnd)))
      *text = text->mid(0, text->length() - 1);
    RichTextDocument::fill(document.get(), *text);
  }
  // The text is narrower than the column by the view's fixed reduction, clamped at zero for
  // columns narrower than that.
  document->setTextWidth(std::max(0.0, columnWidth - LogBookColumnView::kObjectiveWidthReduction));
  return document;
}

double LogBookTableViewController::objectiveHeight(const FullTimeSlice& slice, double columnWidth) {
  return objectiveDocument(slice, columnWidth)->size().height();
}

double LogBookTableViewController::rowHeight(const FullTimeSlice& slice, double columnWidth) {
  // Uncached: a fresh document is built on every call, unlike heightOfRow.
  return objectiveHeight(slice, columnWidth) + heightBeyondObjective(slice, columnWidth);
}

double LogBookTableViewController::heightBeyondObjective(const FullTimeSlice& slice,
                                                         double columnWidth) {
  // Rows without tags get a fixed band. With tags, the rows get the larger band plus whatever the
  // formatted tags add beyond one line at this width.
  if (slice.tagString().isEmpty())
    return kExtraHeightWithoutTags;
  // Tags that wrap grow the row as the objective's lines do.
  return kExtraHeightWithTags +
         LogBookColumnView::tagHeightBeyondOneLine(
             LogBookColumnView::formatTagsString(slice.tagString()), columnWidth);
}

std::optional<LogBookColumnView> LogBookTableViewController::rowView(int row) {
  if (row < 0 || row >= numberOfRows())
    return std::nullopt;
  // The view gets the cached document, so painting a row that is already measured reuses its
  // layout.
  return LogBookColumnView::forSlice(*dataSet()[std::size_t(row)], documentOfRow(row));
}

std::unique_ptr<QMenu> LogBookTableViewController::makeRowMenu(int row) {
  if (row < 0 || row >= numberOfRows())
    return nullptr;
  // The items keep the slice and its data set, whatever a reload does meanwhile.
  const std::shared_ptr<const FullDataSet> keep = fullDataSet_;
  const FullTimeSlice* slice = dataSet()[std::size_t(row)];
  auto menu = std::make_unique<QMenu>();
  // The lambda captures keep alongside the slice pointer, and holding that copy is what keeps
  // *slice valid while the menu lives.
  auto* makeCurrent = new SmartMenuItem(
      QStringLiteral("Make current objective"),
      [this, keep, slice] { makeCurrentObjective(*slice); }, {}, menu.get());
  // The objective and tags it would replace are those of the slice underway.
  // A slice can begin while the menu is open (a hot key): the item shows so
  // as soon as the pointer or the keyboard reaches it.
  const auto validate = [makeCurrent] {
    makeCurrent->setEnabled(!StateMachine::isSliceUnderway());
  };
  // Runs once so the item opens in the right state; QMenu::hovered then fires for any action, so
  // every move within the menu checks again. The connection ends with the item.
  validate();
  QObject::connect(menu.get(), &QMenu::hovered, makeCurrent, validate);
  menu->addAction(makeCurrent);
  for (const QString& link : slice->extractedLinks()) {
    const QUrl url(link, QUrl::StrictMode);
    // StrictMode rejects malformed links, and links without a scheme are skipped as well.
    if (!url.isValid() || url.scheme().isEmpty())
      continue;
    // The title and the task test use the encoded form, so a link is shown as it will be opened.
    const QString text = QString::fromUtf8(url.toEncoded());
    // A task link whose application is not on this computer is let go quietly;
    // any other link that nothing opens is told.
    const bool taskLink = isTaskLink(text);
    // The action captures the URL and the flag by value, so it needs nothing from the controller.
    auto* item = new SmartMenuItem(
        menuTitle(linkTitle(text)),
        [url, taskLink] {
          if (taskLink)
            UrlOpenerAPI::shared().openQuietly(url);
          else
            UrlOpenerAPI::shared().open(url);
        },
        {}, menu.get());
    // Clears any shortcut, so no link item claims a key.
    item->setShortcut(QKeySequence());
    menu->addAction(item);
  }
  return menu;
}

void LogBookTableViewController::openRowMenu(int row, const QPoint& anchor) {
  // exec blocks until the menu closes; the menu and its items, which are its children, are deleted
  // when this scope ends.
  if (std::unique_ptr<QMenu> menu = makeRowMenu(row))
    menu->exec(anchor);
}

void LogBookTableViewController::makeCurrentObjective(int row) {
  if (row < 0 || row >= numberOfRows())
    return;
  makeCurrentObjective(*dataSet()[std::size_t(row)]);
}

void LogBookTableViewController::makeCurrentObjective(const FullTimeSlice& slice) {
  // A slice begun while the menu was open logs the objective and tags it
  // was begun with.
  if (StateMachine::isSliceUnderway())
    return;
  // Resolved on every call, so a null pointer means the standard settings as they are at that
  // moment.
  UserDefaults& defaults = defaults_ ? *defaults_ : UserDefaults::standard();
  // The objective is stored in its RTFD form and the tags as their plain string.
  defaults.setValue(QStringLiteral("objective"), slice.objectiveAsRTFD());
  defaults.setValue(QStringLiteral("tags"), slice.tagString());
  ObjectiveTextView::selectWholeTextEverywhere();
}

QColor LogBookTableViewController::labelColor() { return QColor::fromRgbF(0.2f, 0.2f, 0.2f); }

LogBookTextAttributes LogBookTableViewController::objectiveLabelAttributes() {
  // Built once on the first call and copied out afterwards; the initialisation of a function-local
  // static runs only once, even across threads.
  static const LogBookTextAttributes attributes = look(11.0, labelColor(), false);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::durationLabelAttributes() {
  static const LogBookTextAttributes attributes = look(9.0, labelColor(), true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::tagLabelAttributes() {
  static const LogBookTextAttributes attributes = look(11.0, labelColor(), true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::flowFocusAttributes() {
  static const LogBookTextAttributes attributes =
      look(9.0, QColor::fromRgbF(1.0f, 0.0f, 0.0f), true, true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::highlyFocusedAttributes() {
  static const LogBookTextAttributes attributes =
      look(9.0, QColor::fromRgbF(1.0f, 0.6470588235f, 0.0f), true, true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::goodFocusAttributes() {
  static const LogBookTextAttributes attributes =
      look(9.0, KorvaneStyleKit::goodFocusColor(), true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::distractedFocusAttributes() {
  static const LogBookTextAttributes attributes =
      look(9.0, QColor::fromRgbF(0.390625f, 0.58203125f, 0.92578125f), true, true);
  return attributes;
}

LogBookTextAttributes LogBookTableViewController::plainAttributes() {
  // A text without attributes: the default font and colour, no alignment.
  static const LogBookTextAttributes attributes = [] {
    LogBookTextAttributes plain = look(12.0, Qt::black, false);
    plain.plain = true;
    return plain;
  }();
  return attributes;
}

} // namespace kr
