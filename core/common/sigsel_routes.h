// The route loop of the signal selection's copy variants, included by
// sigsel.cpp once for the x86-64 baseline and once under the AVX2 target,
// each time after its copyRow(source, destination, bytes) for distinct
// rows.  No include guard on purpose.
//
// Every output channel of a copy variant from its route.  A route's row is
// copied in place of a library call: frames are short (tens of values), and
// a call with its size dispatch would cost as much as the copy itself.
// Copying keeps every bit (NaN payloads included); a route onto its own row
// has nothing to do.
template <typename T>
void copyRoutes(tSigsel* ps, T*** pppIn, T*** pppOut)
{
    const int L = ps->iFrameLength;
    if (L <= 0)
        return;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
    {
        const int iChannels = ps->piNumChannelsOut[i];
        const int64_t* pi64Route = ps->ppi64Route[i];
        T** ppOut = pppOut[i];
        for (int j = 0; j < iChannels; ++j)
        {
            const int64_t i64Route = TovixAlgCoreFieldLoad(&pi64Route[j]);
            const int m = routeSignal(i64Route);
            T* pOut = ppOut[j];
            if (m < 0)
            {
                fillByCode(m, pOut, L);
                continue;
            }
            const T* pIn = pppIn[m][routeChannel(i64Route)];
            if (pIn == pOut)
                continue;
            if (pIn == nullptr || pOut == nullptr)
                layerCopy(pIn, pOut, L);
            else
                copyRow(pIn, pOut, sizeof(T) * size_t(L));
        }
    }
}

