#include "platform/widgets/DatePicker.h"

#include "platform/ui/Lang.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

namespace plat {

void speakInterfaceLanguage(QDateTimeEdit& edit)
{
    const QLocale locale = Lang::locale();
    edit.setLocale(locale);
    // The pop-up is a window of its own, which does not take its owner's locale.
    if (edit.calendarPopup() && (edit.displayedSections() & QDateTimeEdit::DateSections_Mask))
        if (QCalendarWidget* calendar = edit.calendarWidget())
            calendar->setLocale(locale);
}

} // namespace plat
