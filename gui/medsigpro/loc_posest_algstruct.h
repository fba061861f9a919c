#ifndef TOVIX_GUI_MEDSIGPRO_LOC_POSEST_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOC_POSEST_ALGSTRUCT_H
// Parameter objects of the position estimation: its part of
// "localization.ini" (the module's switch under "bPosestActive", the six
// estimator switches and a block per estimator that exists, indented by
// four and eight blanks) and the plot registrations of the correlation
// matrix, the matched filter's maxima, the minimum norm's pattern and the
// MUSIC maps.  The estimators' own bActive lines are written for the reader
// of the file; their owner sets them after init.  GUI thread; the module
// structs must outlive the objects.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproLocPosest;
struct tTovixAlgCoreMedsigproLocPosestAcf;
struct tTovixAlgCoreMedsigproLocPosestBeamformer;
struct tTovixAlgCoreMedsigproLocPosestMatchedfilt;
struct tTovixAlgCoreMedsigproLocPosestMinnorm;
struct tTovixAlgCoreMedsigproLocPosestMusic;
struct tTovixAlgCoreMedsigproLocPosestComb;
class TovixPlotterCategory;

class TovixAlgstructMedsigproLocPosestAcf final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocPosestAcf(tTovixAlgCoreMedsigproLocPosestAcf* ps) : m_ps(ps) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocPosestAcf* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocPosestBeamformer final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocPosestBeamformer(tTovixAlgCoreMedsigproLocPosestBeamformer* ps) : m_ps(ps) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocPosestBeamformer* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocPosestMatchedfilt final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocPosestMatchedfilt(tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps) : m_ps(ps)
    {
    }
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocPosestMatchedfilt* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocPosestMinnorm final : public TovixAlgstructConfigIni
{
public:
    // Registers pfIn ("Mean value"), in no scenario.
    explicit TovixAlgstructMedsigproLocPosestMinnorm(tTovixAlgCoreMedsigproLocPosestMinnorm* ps);
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreMedsigproLocPosestMinnorm* m_ps;  // not owned
    bool m_bSignals = false;
};

class TovixAlgstructMedsigproLocPosestMusic final : public TovixAlgstructConfigIni
{
public:
    // Scenarios "Music", "Dipole values xy", "xz", "yz" under pCategory;
    // the frame counter and the three score maps.
    TovixAlgstructMedsigproLocPosestMusic(tTovixAlgCoreMedsigproLocPosestMusic* ps, TovixPlotterCategory* pCategory);
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreMedsigproLocPosestMusic* m_ps;  // not owned
    bool m_bSignals = false;
};

class TovixAlgstructMedsigproLocPosestComb final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproLocPosestComb(tTovixAlgCoreMedsigproLocPosestComb* ps) : m_ps(ps) {}
    QString generateIniText() const override;

private:
    tTovixAlgCoreMedsigproLocPosestComb* m_ps;  // not owned
};

class TovixAlgstructMedsigproLocPosest final : public TovixAlgstructConfigIni
{
public:
    // Category "Position estimation" under pParent with the scenarios "ACF"
    // and "Matched filter" (also when empty), then the estimators' objects.
    TovixAlgstructMedsigproLocPosest(tTovixAlgCoreMedsigproLocPosest* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructMedsigproLocPosest();
    TovixAlgstructMedsigproLocPosest(const TovixAlgstructMedsigproLocPosest&) = delete;
    TovixAlgstructMedsigproLocPosest& operator=(const TovixAlgstructMedsigproLocPosest&) = delete;

    QString generateIniText() const override;

    TovixAlgstructMedsigproLocPosestAcf* acf() const { return m_pAcf.get(); }
    TovixAlgstructMedsigproLocPosestMatchedfilt* matchedfilt() const { return m_pMatchedfilt.get(); }
    TovixAlgstructMedsigproLocPosestBeamformer* beamformer() const { return m_pBeamformer.get(); }
    TovixAlgstructMedsigproLocPosestMusic* music() const { return m_pMusic.get(); }
    TovixAlgstructMedsigproLocPosestMinnorm* minnorm() const { return m_pMinnorm.get(); }
    TovixAlgstructMedsigproLocPosestComb* comb() const { return m_pComb.get(); }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Registrations of the frame's own two buffers made.
    int signalsRegistered() const { return m_iRegistered; }

private:
    tTovixAlgCoreMedsigproLocPosest* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory;       // owned by the plot tree
    std::unique_ptr<TovixAlgstructMedsigproLocPosestAcf> m_pAcf;
    std::unique_ptr<TovixAlgstructMedsigproLocPosestMatchedfilt> m_pMatchedfilt;
    std::unique_ptr<TovixAlgstructMedsigproLocPosestBeamformer> m_pBeamformer;
    std::unique_ptr<TovixAlgstructMedsigproLocPosestMusic> m_pMusic;
    std::unique_ptr<TovixAlgstructMedsigproLocPosestMinnorm> m_pMinnorm;
    std::unique_ptr<TovixAlgstructMedsigproLocPosestComb> m_pComb;
    int m_iRegistered = 0;
};

#endif
