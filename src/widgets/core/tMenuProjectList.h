#pragma once
// The entry record of the recent-files component and of the home page's lists (recent
// projects, favourites, the new-project gallery, the tutorial videos). Each list uses the
// fields its own way; see the list's header.

#include <QRect>
#include <QString>

struct tMenuProjectList {
    QString File;
    QString DBOrg;
    QString DriverOrg;
    QString DBDest;
    QString DriverDest;
    QString Info;
    QRect LinkRect;
    bool Exists = false;
    int Index = 0;
    int IndexDest = -1;

    bool operator==(const tMenuProjectList& o) const
    {
        return File == o.File && DBOrg == o.DBOrg && DriverOrg == o.DriverOrg && DBDest == o.DBDest
            && DriverDest == o.DriverDest && Info == o.Info && Exists == o.Exists
            && Index == o.Index && IndexDest == o.IndexDest;
    }
};
