#ifndef TOVIX_TESTS_EXO_XVFB_EXO_NETWORK_NAMESPACE_H
#define TOVIX_TESTS_EXO_XVFB_EXO_NETWORK_NAMESPACE_H
// Tests whose map plugin, once started, may ask hosts outside for tiles run
// only where none can be reached: CTest runs them in a network namespace.

#include <QNetworkInterface>

// True when no network interface but loopback is up.
inline bool exoOnlyLoopback()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if ((i.flags() & QNetworkInterface::IsUp) && !(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

#endif
