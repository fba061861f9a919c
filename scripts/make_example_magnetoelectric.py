#!/usr/bin/env python3
"""Makes the magnetoelectric example (resources/examples/magnetoelectric/).

The input: signals/mcg.wav, a synthetic magnetocardiogram (the shape of the
cardiology example's ECG, 72 beats per minute), mono, 16-bit PCM at 1 kHz,
which the medical system simulation plays as the heart's flux density at the
sensor.

The chain, all in one run:
- the ME signal processing's generator sends a 125 Hz carrier on the medical
  output; the system simulation's coil turns it into an excitation field at
  the sensor;
- the simulation adds the heart's field (the desired-field generator playing
  signals/mcg.wav) and passes the sum through one magnetoelectric sensor read
  out by magnetic frequency conversion (its nonlinear magnetostriction: the
  product of heart field and excitation appears at the carrier frequency);
  the sensor signal comes back on medical input 0, the heart's field itself
  on medical input 1 (the reference the test compares with);
- the ME pre-processing demodulates input 0 synchronously with the carrier
  it sent (input 1 passes unchanged);
- the cardiology averages the demodulated heart beats (R waves detected on
  the demodulated signal), which the ME sensor window shows.

    python3 scripts/make_example_magnetoelectric.py   (after a build)
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_writer  # noqa: E402
import make_example_cardiology as cardiology  # noqa: E402

RATE = 1000
SECONDS = 30
CARRIER_HZ = 125.0
CARRIER_AMPLITUDE = 1.0   # generator output (full scale)
COIL_GAIN = 1.0e-3        # tesla per unit of drive
# The pre-processing's gains turn both inputs into microtesla: the heart's
# field (tesla) by 120 dB, the demodulated sensor signal by the inverse of the
# sensor's conversion factor, 13.4621 per tesla (the mean over one carrier
# period of the magnetostriction curve's slope at the excitation field times
# the carrier, for the built-in curve and 1 mT of excitation).
CALIBRATION_DB = [120.0, 97.4177]
HEART_GAIN_DB = -80.0     # the file (full scale 1) to tesla: 1e-4 T at full scale

SIM = "SimMedical"
MFC = "SimMedicalSenSimMeSimMfc"

# The signals the example records (the test reads them).
RECORDED = ["Tovix.Algcore.Syssim.SimMedical.ppfDesiredB", "Tovix.Algcore.Syssim.SimMedical.ppfAdditionalB",
            "Tovix.Algcore.Syssim.SimMedical.ppfMeasured", "Tovix.Algcore.Medsigpro.Sigenh.Mesigpro.ppfMePreprocessed"]

SEEDS = {
    "main.ini": 'bGuiEnabled = true\nbLogFileEnabled = false\niRunDurationMs = 30000\n'
                'pcRecordingsPath = "recordings/"\npcCardioReportsPath = "reports/"\n',
    "parameters.ini": "bActiveOnStartup = true\nfSampleRate = 1000\niFrameshift = 64\niNumMedIn = 2\n"
                      "iNumMedOut = 1\niNumAuxLspOut = 1\nbMedsigproEnabled = true\nbMeasrecEnabled = true\n"
                      "bExoEnabled = true\nbSyssimEnabled = true\n",
    "io.ini": 'bPortaudioEnabled = false\nbFileEnabled = true\neMasterIOType = FILE\n'
              'FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 10\nFILE bSingleIteration = true\n'
              'FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 1\n'
              'FILE pcFileDir0 = "signals/"\nFILE pcFileName0 = "mcg.wav"\n',
    "syssim.ini": "SysSimulationActive = 1\nSimMedicalEnabled = 1\n",
    "syssim_medical.ini": (
        "%(s)sbActive = 1\n%(s)sbMeDesiredSignalsEnabled = 1\n%(s)sbSenSimEnabled = 1\n"
        "%(s)sbSigselMeInEnabled = 1\n%(s)sbSigselMeOutEnabled = 1\n%(s)sbCoilEnabled = 1\n"
        "%(s)siNumDeltaeSensors = 0\n%(s)siNumMfcSensors = 1\n%(s)siNumMISensors = 0\n%(s)siNumFluxSensors = 0\n"
        "%(s)sSiggenMEDesiredbActive = 1\n%(s)sSiggenMEDesirediNumChannelsWaveread = 1\n"
        "%(s)sSiggenMEDesirediNumChannelsSinegen = 0\n%(s)sSiggenMEDesirediNumChannelsNoise = 0\n"
        "%(s)sSiggenMEDesirediNumChannelsDcgen = 0\n%(s)sSiggenMEDesirediNumChannelsTriggen = 0\n"
        "%(s)sSiggenMEDesirediNumChannelsChirpgen = 0\n%(s)sSiggenMEDesirediNumChannelsColoredNoise = 0\n"
        '%(s)sSiggenMEDesiredWavreaderCommonPath = "signals/"\n'
        '%(s)sSiggenMEDesiredWavreaderFileName0 = "mcg.wav"\n%(s)sSiggenMEDesiredWavreaderGaindB0 = %(h)g\n'
        "%(s)sSiggenMEDesiredMixmatrixIn0Out0Active = 1\n%(s)sSiggenMEDesiredMixmatrixIn0Out0Gain = 0\n"
        "%(s)sCoilpbActive0 = 1\n%(s)sCoilpfGain0 = %(g)g\n"
        "%(s)sSigselMeInSelectSignal1_0 = 0\n%(s)sSigselMeInSelectChannel1_0 = 0\n"
        "%(s)sSigselMeInSelectSignal2_0 = -1\n%(s)sSigselMeInSelectChannel2_0 = -1\n"
        "%(s)sSigselMeOutSelectSignal0_0 = 3\n%(s)sSigselMeOutSelectChannel0_0 = 0\n"
        "%(s)sSigselMeOutSelectSignal0_1 = 0\n%(s)sSigselMeOutSelectChannel0_1 = 0\n"
    ) % {"s": SIM, "g": COIL_GAIN, "h": HEART_GAIN_DB},
    "syssim_medical_sensim.ini": "SimMedicalSenSimbActive = 1\nSimMedicalSenSimbMeSimEnabled = 1\n"
                                 "SimMedicalSenSimbSigSelSenSimInEnabled = 1\n"
                                 "SimMedicalSenSimbSigSelSenSimOutEnabled = 1\n",
    "syssim_medical_mesim.ini": "SimMedicalSenSimMeSimbActive = 1\nSimMedicalSenSimMeSimbMfcEnabled = 1\n"
                                "SimMedicalSenSimMeSimbSigSelMeSimInEnabled = 1\n"
                                "SimMedicalSenSimMeSimbSigSelMeSimOutEnabled = 1\n",
    "syssim_medical_mesim_mfc.ini": "%(m)sbActive = 1\n%(m)sbNlmagnetoEnabled = 1\n" % {"m": MFC},
    "syssim_medical_mesim_mfc_nlmagneto.ini": "%sNlmagnetobActive = 1\n" % MFC,
    "medsigpro.ini": "bSigenhEnabled = true\nbCardioEnabled = true\nbMesigproEnabled = true\n",
    "medsigpro_mesigpro.ini": (
        "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 1\n"
        "bMEPreproEnabled = true\nbSignalgeneratorEnabled = true\n"
        "PreprobPreFilterEnabled = false\nPreprobPostFilterEnabled = false\n"
        "PreprobGainAndDelayEnabled = true\nPreproGainAndDelayDelayEnabled = false\n"
        "PreproGainAndDelayGain0 = %g\nPreproGainAndDelayGain1 = %g\n"
        "PreproTimeDemodpeDemodulationType[0] = 0\nPreproTimeDemodpeDemodulationType[1] = 1\n"
        "PreproModulationSigSelSelectSignal0_0 = -1\nPreproModulationSigSelSelectChannel0_0 = -1\n"
        "PreproModulationSigSelSelectSignal0_1 = 1\nPreproModulationSigSelSelectChannel0_1 = 0\n"
        "PreproModulationSigSelSelectSignal1_0 = -1\nPreproModulationSigSelSelectChannel1_0 = -1\n"
        "PreproModulationSigSelSelectSignal1_1 = -1\nPreproModulationSigSelSelectChannel1_1 = -1\n"
        "SiggenbActive = 1\nSiggeniNumChannelsWaveread = 0\nSiggeniNumChannelsSinegen = 1\n"
        "SiggeniNumChannelsNoise = 0\nSiggeniNumChannelsDcgen = 0\nSiggeniNumChannelsTriggen = 0\n"
        "SiggeniNumChannelsChirpgen = 0\nSiggeniNumChannelsColoredNoise = 0\n"
        "SiggenSingenpfFreq0 = %g\nSiggenSingenpfAmplitude0 = %g\n"
        "SiggenMixmatrixIn0Out0Active = 1\nSiggenMixmatrixIn0Out0Gain = 0\n"
    ) % (CALIBRATION_DB[0], CALIBRATION_DB[1], CARRIER_HZ, CARRIER_AMPLITUDE),
    "medsigpro_cardio.ini": cardiology.SEEDS["medsigpro_cardio.ini"],
    "measrec.ini": 'Recording Enabled = true\nMeasurement Enabled = false\nRecording StartAutomatically = true\n'
                   'Recording WavFormat = 1\n' + "".join(
                       'Recording bRecordInternalSignal%d = "%s"\n' % (i, n) for i, n in enumerate(RECORDED)),
    "exo.ini": 'OpenDefaultModuleOnStartup = true\nDefaultModule = Me\nMeEnabled = true\nLiveUpdate = true\n'
               'FilenameImage = ""\nFilenameECG = ""\nFilenameMCGZ-directionCh0 = ""\n'
               "iZNumSensorX = 1\niZNumSensorY = 1\niZDistanceX = 100\niZDistanceY = 100\n"
               "iZPosX = 400\niZPosY = 300\n"
               "1DMEreferencechannel = 0\n3DMEreferencechannel = 0\nCAMMEreferencechannel = 0\n",
    "gui.ini": "bSplashScreenEnabled = false\nbEnableAnimation = false\n",
}


def mcg():
    """The heart's field at the sensor, full scale 1 at the R wave."""
    x = cardiology.ecg()[: SECONDS * RATE]
    return x / x.max() * 0.9


def main():
    folder = example_writer.ROOT / "resources" / "examples" / "magnetoelectric"
    example_writer.write_wav(folder / "signals" / "mcg.wav", mcg(), RATE)
    example_writer.write_example("magnetoelectric", SEEDS, inputs=["signals/mcg.wav"])


if __name__ == "__main__":
    main()
