#ifndef TOVIX_GUI_SPEECHENH_ICC_PAGE_ROUTES_H
#define TOVIX_GUI_SPEECHENH_ICC_PAGE_ROUTES_H
// Calls from an ICC page to a sub-page known only as a QObject (a part's page
// made by a factory, or one that may lack the slot): a slot the sub-page does
// not have, or a null sub-page, is passed over.  GUI thread only.

#include <QMetaObject>
#include <QObject>
#include <QString>

inline bool iccPageHasMethod(QObject* pObject, const char* pcSignature)
{
    return pObject != nullptr &&
           pObject->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature)) >= 0;
}

// A slot without arguments: pcName, as pcSignature names it ("startProcessing()").
inline void iccPageInvoke(QObject* pObject, const char* pcName, const char* pcSignature)
{
    if (iccPageHasMethod(pObject, pcSignature))
        QMetaObject::invokeMethod(pObject, pcName, Qt::DirectConnection);
}

// handleUpdateRequest with the path below the sub-page.
inline void iccPageForwardRequest(QObject* pObject, const QString& qRest)
{
    if (iccPageHasMethod(pObject, "handleUpdateRequest(QString)"))
        QMetaObject::invokeMethod(pObject, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, qRest));
}

#endif
