/*
 * Reads iCalendar files into a cache kept by path, and gives their events within a range of time.
 * Each file is opened without blocking and checked to be a regular file within the byte budget
 * that the other cached files leave. It is then fed line by line to Parse, which cuts out each
 * event and time zone at the top level of the calendar. Zones gather in the file's own VCALENDAR
 * component, and each event is added to it for a moment while libical reads it, so that its TZID
 * can be found there. Single events are worked out once and sorted; repeating ones are kept as
 * text and expanded at each read, under a deadline and the occurrence budget.
 */
#include "platform/linux/calendar/IcalCalendarReader.h"

#include "platform/linux/calendar/CalendarLineReader.h"
#include "platform/linux/calendar/IcalOccurrences.h"
#include "platform/linux/calendar/IcalRuleWalk.h"

#include <QElapsedTimer>
#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr {

namespace {

using IcalOccurrences::countOf;
using Status = CalendarSourceState::Status;

// Integer division rounds down, so 3,145,727 bytes show as "2".
QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

// What a path that is not a regular file is, for the user.
QString kindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return QStringLiteral("a folder");
  if (S_ISFIFO(mode))
    return QStringLiteral("a pipe (FIFO)");
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return QStringLiteral("a device");
  if (S_ISSOCK(mode))
    return QStringLiteral("a socket");
  return QStringLiteral("not a regular file");
}

bool startsWith(const QByteArray& line, const char* prefix) {
  const qsizetype length = qsizetype(std::strlen(prefix));
  // The length check keeps qstrnicmp within the line; the match ignores case, so "begin:vevent"
  // counts as "BEGIN:".
  return line.size() >= length && qstrnicmp(line.constData(), prefix, length) == 0;
}

QByteArray componentName(const QByteArray& line) {
  // Called only on lines known to hold a colon; for example "BEGIN: vevent " gives "VEVENT".
  return line.mid(line.indexOf(':') + 1).trimmed().toUpper();
}

// The start's zone was named but is known neither to the file nor to the
// system: the name, else empty.
QString unknownZone(icalcomponent* event) {
  icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  icalparameter* tzid =
      property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
  const icaltimetype start = icalcomponent_get_dtstart(event);
  // A date-only start, a UTC one, or one whose zone libical found has no zone left to look for.
  if (!tzid || start.zone != nullptr || icaltime_is_utc(start) || start.is_date)
    return {};
  return QString::fromUtf8(icalparameter_get_tzid(tzid));
}

void note(QStringList& notes, const QString& text) {
  // Keeps each note once, and at most 20 notes in all.
  if (!notes.contains(text) && notes.size() < 20)
    notes.append(text);
}

// Whether a rule of a time zone's observance changes the zone at most once a
// year, as the rules of real zones do. The zone library works out every
// change from the observance's start up to the time asked about, so a rule
// that repeats hourly from the year 1601 would hold a read for minutes.
bool changesAtMostYearly(const icalrecurrencetype& rule) {
  return rule.freq == ICAL_YEARLY_RECURRENCE && countOf(rule.by_month) <= 1 &&
         countOf(rule.by_hour) <= 1 && countOf(rule.by_minute) <= 1 &&
         countOf(rule.by_second) <= 1 && countOf(rule.by_year_day) == 0 &&
         countOf(rule.by_week_no) == 0 && countOf(rule.by_set_pos) <= 1 &&
         (countOf(rule.by_day) <= 1 || countOf(rule.by_month_day) > 0);
}

// Takes out of a zone the rules that would change it more often than once a
// year; true when there were any.
bool dropFrequentZoneRules(icalcomponent* zone) {
  bool dropped = false;
  for (icalcomponent* observance = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
       observance; observance = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
    // Rules are collected first and removed only after the walk over the observance's properties
    // is done.
    std::vector<icalproperty*> frequent;
    for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
         rule; rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
      if (!changesAtMostYearly(icalproperty_get_rrule(rule)))
        frequent.push_back(rule);
    }
    for (icalproperty* rule : frequent) {
      icalcomponent_remove_property(observance, rule);
      icalproperty_free(rule);
    }
    dropped = dropped || !frequent.empty();
  }
  return dropped;
}

// How long working out a repeating event's occurrences may take (see
// ParsedFile::repeating): 0 in proportion to the range asked for, 1 to the
// days since its start, 2 to the hours, minutes or seconds since then.
int workOf(icalcomponent* event) {
  int work = 0;
  const icaltimetype dtstart = icalcomponent_get_dtstart(event);
  for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
       rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
    // Only rules that must be followed from the event's start add work; a rule with a frequency
    // below daily counts 2, any other counts 1, and the largest count wins.
    if (IcalOccurrences::RuleWalk(recurrence, dtstart).followedFromStart())
      work = std::max(work, recurrence.freq < ICAL_DAILY_RECURRENCE ? 2 : 1);
  }
  return work;
}

// Atomic, so a test may set it while another thread reads.
std::atomic<void (*)(const QString&)> readHook{nullptr};

} // namespace

void IcalCalendarReader::setReadHookForTesting(void (*hook)(const QString& path)) {
  readHook = hook;
}

// One file's parse: lines in, events of the file out.
class IcalCalendarReader::Parse {
public:
  Parse(ParsedFile& file, qint64 occurrenceBudget) : file_(file), budget_(occurrenceBudget) {}

  // False ends the read: the file is no calendar, or holds too many events.
  bool line(const QByteArray& line) {
    // A byte order mark may precede the first line.
    const QByteArray text = first_ && line.startsWith("\xEF\xBB\xBF") ? line.mid(3) : line;
    first_ = false;
    if (startsWith(text, "BEGIN:")) {
      const QByteArray name = componentName(text);
      if (depth_ == 0) {
        // The outermost component must be VCALENDAR, or the whole file is refused at once.
        if (name != "VCALENDAR")
          return refuse(Status::NotICalendar, QStringLiteral("the file is not an iCalendar file"));
        calendar_ = true;
      } else if (depth_ == 1) {
        // A component directly inside the calendar starts a new chunk. Deeper BEGIN lines (an
        // alarm in an event, a standard time in a zone) fall through to append and become part of
        // the current chunk.
        kind_ = name == "VEVENT" ? Kind::Event : name == "VTIMEZONE" ? Kind::Zone : Kind::Other;
        chunk_.clear();
        tooLong_ = false;
      }
      ++depth_;
    } else if (startsWith(text, "END:")) {
      // A stray END outside any component is ignored.
      if (depth_ == 0)
        return true;
      --depth_;
      // When depth_ returns to 1, a top-level component has ended; when it returns to 0, the
      // calendar has ended, kind_ is then None, and append and finish do nothing.
      if (depth_ == 1 || depth_ == 0) {
        append(text);
        const bool going = finish();
        kind_ = Kind::None;
        return going;
      }
    } else if (depth_ == 0) {
      return true;
    }
    append(text);
    return true;
  }

  // After the last line: the events set aside until every zone was known.
  bool end() {
    // Set only by BEGIN:VCALENDAR, so an empty file ends here as not iCalendar.
    if (!calendar_)
      return refuse(Status::NotICalendar, QStringLiteral("the file is not an iCalendar file"));
    // Events held back for a zone are read now with last set, so a zone still missing is noted and
    // the time is read as local time.
    const QList<QByteArray> waiting = std::exchange(waiting_, {});
    for (const QByteArray& text : waiting) {
      if (!event(text, /*last=*/true))
        return false;
    }
    return true;
  }

private:
  enum class Kind { None, Event, Zone, Other };

  void append(const QByteArray& text) {
    if (kind_ != Kind::Event && kind_ != Kind::Zone)
      return;
    // The 2 counts the CRLF added after each line. Once a chunk is too long, the rest of its lines
    // are dropped; the flag is reset at the next top-level BEGIN.
    if (tooLong_ || chunk_.size() + text.size() + 2 > kMaximumEventLength) {
      tooLong_ = true;
      chunk_.clear();
      return;
    }
    // Lines are joined again with CRLF, so that icalparser_parse_string reads the chunk as one
    // component.
    chunk_.append(text).append("\r\n");
  }

  bool finish() {
    if (kind_ != Kind::Event && kind_ != Kind::Zone)
      return true;
    if (tooLong_) {
      note(file_.notes, QStringLiteral("an event longer than %1 MB was left out")
                            .arg(megabytes(kMaximumEventLength)));
      return true;
    }
    if (kind_ == Kind::Zone) {
      icalcomponent* zone = icalparser_parse_string(chunk_.constData());
      // Zones past kMaximumZones, or chunks that parse as something else, are freed and not kept.
      if (zone && icalcomponent_isa(zone) == ICAL_VTIMEZONE_COMPONENT && zones_ < kMaximumZones) {
        if (dropFrequentZoneRules(zone))
          note(file_.notes,
               QStringLiteral(
                   "a time zone's rule that changes it more than once a year was left out"));
        // file_.zones owns the zone from here on, and release frees it with the calendar.
        icalcomponent_add_component(file_.zones, zone);
        ++zones_;
      } else if (zone) {
        icalcomponent_free(zone);
      }
      return true;
    }
    return event(chunk_, /*last=*/false);
  }

  bool event(const QByteArray& text, bool last) {
    icalcomponent* event = icalparser_parse_string(text.constData());
    if (!event)
      return true;
    if (icalcomponent_isa(event) != ICAL_VEVENT_COMPONENT) {
      icalcomponent_free(event);
      return true;
    }
    // Made a child of the file's calendar so that its TZID is looked up among the zones read so
    // far. It is removed again before it is freed, so the calendar holds only zones between calls.
    icalcomponent_add_component(file_.zones, event);
    const QString zone = unknownZone(event);
    bool going = true;
    // Only the text is kept; it is parsed again in end().
    if (!zone.isEmpty() && !last) {
      // Its zone may come later in the file.
      waiting_.append(text);
    } else {
      if (!zone.isEmpty())
        note(file_.notes, QStringLiteral("unknown time zone \"%1\", read as local time").arg(zone));
      going = take(event, text);
    }
    icalcomponent_remove_component(file_.zones, event);
    icalcomponent_free(event);
    return going;
  }

  bool take(icalcomponent* event, const QByteArray& text) {
    const bool cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    // A RECURRENCE-ID marks an override. Its uid and instant go into `replaced`, so the master's
    // expansion skips that occurrence, and the override itself falls through to be taken as a
    // single event unless it is cancelled.
    if (icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
      // An occurrence moved elsewhere (or cancelled) replaces the one it names.
      const icaltimetype time = icalproperty_get_datetime_with_component(id, event);
      if (!icaltime_is_null_time(time) && icaltime_is_valid_time(time))
        file_.replaced.insert(IcalOccurrences::occurrenceKey(
            QString::fromUtf8(icalcomponent_get_uid(event)), IcalOccurrences::instantOf(time)));
    } else if (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
               icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY)) {
      // A cancelled repeating event is dropped, though the budget is still checked.
      if (!cancelled)
        file_.repeating[workOf(event)].append(text);
      return withinBudget();
    }
    CalendarEvent occurrence;
    if (!cancelled && IcalOccurrences::singleOccurrence(event, &occurrence))
      file_.single.append(occurrence);
    return withinBudget();
  }

  bool withinBudget() {
    // budget_ is what the other files left; going past it stops the read.
    if (file_.occurrences() <= budget_)
      return true;
    return refuse(Status::OverBudget,
                  QStringLiteral("its events pass the %1 that all calendars together may hold")
                      .arg(kMaximumOccurrences));
  }

  bool refuse(Status status, const QString& reason) {
    file_.status = status;
    file_.reason = reason;
    return false;
  }

  ParsedFile& file_;
  qint64 budget_;
  int depth_ = 0;
  bool first_ = true;
  bool calendar_ = false;
  Kind kind_ = Kind::None;
  QByteArray chunk_;
  bool tooLong_ = false;
  int zones_ = 0;
  QList<QByteArray> waiting_;
};

IcalCalendarReader::IcalCalendarReader(qint64 expansionDeadlineMilliseconds, Stopwatch stopwatch)
    : expansionDeadline_(expansionDeadlineMilliseconds), stopwatch_(std::move(stopwatch)) {
  // With no stopwatch given, elapsed milliseconds are counted from construction.
  if (!stopwatch_) {
    QElapsedTimer clock;
    clock.start();
    stopwatch_ = [clock] { return clock.elapsed(); };
  }
  // A damaged file must give an error, never end the program.
  icalerror_set_errors_are_fatal(0);
}

IcalCalendarReader::~IcalCalendarReader() {
  for (auto& [path, file] : files_)
    release(file);
}

void IcalCalendarReader::release(ParsedFile& file) {
  if (file.zones)
    icalcomponent_free(file.zones);
  // Nulled so that the destructor or a later release does not free the same calendar again.
  file.zones = nullptr;
}

void IcalCalendarReader::forget(const QString& path) {
  const auto found = files_.find(path);
  if (found == files_.end())
    return;
  release(found->second);
  files_.erase(found);
}

IcalCalendarReader::Budget IcalCalendarReader::budgetLeftBeside(const QString& path) const {
  Budget left{kMaximumBytes, kMaximumOccurrences};
  for (const auto& [other, file] : files_) {
    // The file itself is left out so that a re-read is not charged twice, and so are files not
    // Read. For example, other files of 30 MB and 20 MB leave kMaximumBytes less 50 MB.
    if (other == path || file.status != Status::Read)
      continue;
    left.bytes -= file.bytes;
    left.occurrences -= file.occurrences();
  }
  return left;
}

CalendarFileReading IcalCalendarReader::read(const QString& path,
                                             const CalendarFileFingerprint& print,
                                             const QDateTime& from, const QDateTime& to) {
  if (const auto hook = readHook.load())
    hook(path);
  const qint64 began = stopwatch_();
  CalendarFileReading reading;
  if (stopping_) {
    reading.status = Status::Unreadable;
    reading.reason = QStringLiteral("reading was stopped");
    return reading;
  }
  const Budget budget = budgetLeftBeside(path);
  auto found = files_.find(path);
  // A file over budget is parsed again, because the other files may have shrunk since.
  if (found == files_.end() || !(found->second.print == print) ||
      found->second.status == Status::OverBudget) {
    forget(path);
    found = files_.emplace(path, parse(path, print, budget, began)).first;
    reading.parsed = true;
  }
  ParsedFile& file = found->second;
  // Only a file that was read gives events. occurrences may still turn it OverBudget or
  // Unreadable, and then the check below frees it.
  if (file.status == Status::Read)
    reading.events = occurrences(file, from.toUTC(), to.toUTC(), budget, &reading.lateEvents);
  reading.status = file.status;
  reading.reason = file.reason;
  reading.notes = file.notes;
  // Files refused before parsing never got `zones`. Any other refused file drops its events and
  // zones but keeps its state, so the same fingerprint is not parsed again unless it was over
  // budget.
  if (file.status != Status::Read && file.zones) {
    // A file that gives no events keeps nothing but its state.
    release(file);
    ParsedFile kept;
    kept.print = file.print;
    kept.status = file.status;
    kept.reason = file.reason;
    kept.notes = file.notes;
    file = std::move(kept);
  }
  return reading;
}

IcalCalendarReader::ParsedFile IcalCalendarReader::parse(const QString& path,
                                                         const CalendarFileFingerprint& print,
                                                         const Budget& budget, qint64 began) {
  ++parseCount_;
  ParsedFile file;
  file.print = print;
  auto refuse = [&file](Status status, const QString& reason) {
    file.status = status;
    file.reason = reason;
    // The file is moved out, so each return from parse gives the file with its refusal.
    return std::move(file);
  };
  // Never waits: a pipe or a device opens without a writer, and is refused.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT)
      return refuse(Status::Missing, QStringLiteral("the file does not exist"));
    return refuse(Status::Unreadable, QStringLiteral("the file cannot be read (%1)")
                                          .arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // When fstat fails, info stays zeroed and kindOf gives "not a regular file".
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return refuse(Status::Unreadable,
                  QStringLiteral("it is %1, not a calendar file").arg(kindOf(info.st_mode)));
  // A file too large alone is TooLarge for good. One that fits alone but not beside the others is
  // OverBudget, and is tried again at the next read.
  if (info.st_size > kMaximumBytes)
    return refuse(Status::TooLarge,
                  QStringLiteral("the file is larger than %1 MB").arg(megabytes(kMaximumBytes)));
  const QString overBudget =
      QStringLiteral("with the calendars listed before it, more than the %1 MB all calendars "
                     "together may hold")
          .arg(megabytes(kMaximumBytes));
  if (info.st_size > budget.bytes)
    return refuse(Status::OverBudget, overBudget);

  file.zones = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  Parse parse(file, budget.occurrences);
  // Reading stops at budget.bytes even if the file grew after fstat; that ends as PastLimit.
  CalendarLineReader lines(fd, budget.bytes, kMaximumLineLength);
  bool late = false;
  const auto outcome = lines.read([&parse](const QByteArray& line) { return parse.line(line); },
                                  [&] {
                                    // The read deadline runs from the start of read(), hook call
                                    // aside.
                                    late = stopwatch_() - began > kReadDeadlineMilliseconds;
                                    return stopping_ || late;
                                  });
  // Recorded even on failure, but only files with status Read count against the others' budget.
  file.bytes = lines.bytesRead();
  if (lines.skippedLines() > 0)
    note(file.notes, QStringLiteral("%1 lines longer than %2 KB were left out")
                         .arg(lines.skippedLines())
                         .arg(kMaximumLineLength / 1024));
  switch (outcome) {
  case CalendarLineReader::Outcome::Done:
    break;
  case CalendarLineReader::Outcome::Stopped:
    return refuse(late ? Status::TooSlow : Status::Unreadable,
                  late ? QStringLiteral("reading it took longer than %1 seconds")
                             .arg(kReadDeadlineMilliseconds / 1000)
                       : QStringLiteral("reading was stopped"));
  case CalendarLineReader::Outcome::ReadFailed:
    return refuse(Status::Unreadable,
                  QStringLiteral("the file cannot be read (%1)").arg(lines.error()));
  case CalendarLineReader::Outcome::Binary:
    return refuse(Status::NotICalendar, QStringLiteral("the file is not an iCalendar file"));
  case CalendarLineReader::Outcome::PastLimit:
    return refuse(Status::OverBudget, overBudget);
  }
  // When Parse has already refused, end() is not run; when end() refuses, the file is returned
  // unsorted, since it gives no events.
  if (file.status != Status::Read || !parse.end())
    return file;
  // Sorted so that occurrences can stop at the first event starting after the range.
  std::sort(file.single.begin(), file.single.end(), &CalendarEvent::comesBefore);
  return file;
}

QList<CalendarEvent> IcalCalendarReader::occurrences(ParsedFile& file, const QDateTime& from,
                                                     const QDateTime& to, const Budget& budget,
                                                     int* lateEvents) {
  const qint64 began = stopwatch_();
  QList<CalendarEvent> result;
  for (const CalendarEvent& event : std::as_const(file.single)) {
    // This stop relies on file.single being sorted with earlier starts first.
    if (event.start >= to)
      break;
    if (event.overlaps(from, to))
      result.append(event);
  }
  bool late = false;
  IcalOccurrences::Expansion expansion;
  // Lets the master's expansion skip occurrences that overrides replaced.
  expansion.replaced = &file.replaced;
  expansion.maximumOccurrences = kMaximumOccurrencesPerEvent;
  expansion.shouldStop = [&] {
    // late latches: once the deadline for this call has passed, every later call of shouldStop
    // answers true.
    late = late || stopwatch_() - began > expansionDeadline_;
    return stopping_ || late;
  };
  bool capped = false;
  // The repeating events not worked out by the deadline are left out, the
  // others given. The deadline covers them all, so the one it cut may be a
  // cheap one reached last: it is worked out first at the next read. Only one
  // cut while it had the deadline to itself (the first worked out) is left
  // out of this version of the file for good: it would take as long again.
  int lateNow = 0; // this time: not reached, or cut and tried again next time
  QList<QByteArray>* cutFrom = nullptr;
  qsizetype cutAt = 0;
  bool first = true;
  bool cutAlone = false;
  for (QList<QByteArray>& texts : file.repeating) {
    for (qsizetype i = 0; i < texts.size(); ++i) {
      // Once stopping, each remaining event is counted late without being parsed.
      if (expansion.shouldStop()) {
        ++lateNow;
        continue;
      }
      icalcomponent* event = icalparser_parse_string(texts.at(i).constData());
      if (!event)
        continue;
      icalcomponent_add_component(file.zones, event);
      expansion.stopped = false;
      expansion.capped = false;
      // True only for the first event reached in this call, which had the whole deadline to
      // itself.
      const bool alone = std::exchange(first, false);
      result.append(IcalOccurrences::expand(event, from, to, expansion));
      icalcomponent_remove_component(file.zones, event);
      icalcomponent_free(event);
      capped = capped || expansion.capped;
      // Only the last event cut is remembered; the later ones were never tried.
      if (expansion.stopped) {
        cutFrom = &texts;
        cutAt = i;
        cutAlone = alone;
      }
    }
  }
  // Example: with A cheap and B costly, a B cut while tried first is dropped from this version of
  // the file and counted in file.lateEvents; a B cut after A used up the deadline moves to the
  // front of repeating[0] to be tried first next time.
  if (cutFrom && late) {
    QByteArray cut = cutFrom->takeAt(cutAt);
    if (cutAlone) {
      ++file.lateEvents;
    } else {
      file.repeating[0].prepend(std::move(cut));
      ++lateNow;
    }
  }
  if (capped)
    note(file.notes, QStringLiteral("an event repeats too often within a few days; at most "
                                    "%1 of its occurrences are kept")
                         .arg(kMaximumOccurrencesPerEvent));
  *lateEvents = file.lateEvents + (late ? lateNow : 0);
  // Said while some are left out: an event tried again may be given next time.
  const QString lateNote = QStringLiteral("repeating events whose occurrences took longer than "
                                          "%1 seconds to work out were left out")
                               .arg(double(expansionDeadline_) / 1000);
  // The notes outlive a read, so the note is taken back once nothing is late.
  if (*lateEvents > 0)
    note(file.notes, lateNote);
  else
    file.notes.removeAll(lateNote);
  file.expanded = result.size();
  // A file over budget gives no events and is parsed again at its next read; stopping marks it
  // Unreadable.
  if (stopping_ || file.occurrences() > budget.occurrences) {
    file.status = stopping_ ? Status::Unreadable : Status::OverBudget;
    file.reason = stopping_ ? QStringLiteral("reading was stopped")
                            : QStringLiteral("its events pass the %1 that all calendars "
                                             "together may hold")
                                  .arg(kMaximumOccurrences);
    return {};
  }
  std::sort(result.begin(), result.end(), &CalendarEvent::comesBefore);
  return result;
}

} // namespace kr
