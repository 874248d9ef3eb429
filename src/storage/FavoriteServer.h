#ifndef DRENOT_STORAGE_FAVORITESERVER_H_
#define DRENOT_STORAGE_FAVORITESERVER_H_

#include <QtCore/QString>
#include <QtCore/QtGlobal>

/// A server the user saved in the server browser, as the local database keeps it.
struct FavoriteServer {
	/// Label shown in the browser.
	QString name;
	/// User name sent when connecting.
	QString userName;
	/// Password sent when connecting; may be empty.
	QString password;
	/// Host name or address.
	QString hostname;
	/// Web address of the server; may be empty.
	QString url;
	quint16 port = 0;
};

#endif
