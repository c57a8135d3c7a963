# Day numbers (days since 30 Dec 1899) of the dates the typed-edit tests expect, and times as day fractions.
from datetime import date, timedelta

epoch = date(1899, 12, 30)
for d in [date(2024, 7, 15), date(2021, 3, 3), date(2024, 5, 13), date(2021, 3, 5), date(2021, 7, 13),
          date(1999, 12, 25), date(2005, 1, 2), date(2024, 3, 3), date(2024, 2, 29)]:
    print(d.isoformat(), (d - epoch).days)
for h, m, s in [(14, 5, 0), (1, 0, 0), (0, 30, 0), (12, 0, 0), (7, 30, 15)]:
    print(f"{h:02d}:{m:02d}:{s:02d}", repr((h * 3600 + m * 60 + s) / 86400))

# The calendar's days (tests/dialogs/gs_calendar_test.cpp): the grid's first days and the picked dates.
for d in (45473, 45467, 45524, 45496, 45458, 45504):
    day = epoch + timedelta(days=d)
    print(d, day.isoformat(), day.strftime("%A"))
