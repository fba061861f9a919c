#include "sonar_operator_fixture.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"

SonarOperatorStandIn::SonarOperatorStandIn(tTovixAlgCoreSonar* ps) : psSonar(ps)
{
    QVBoxLayout* pColumn = new QVBoxLayout(this);
    for (int t = 0; t < 4; ++t)
    {
        pqTypes[t] = new QRadioButton(QStringLiteral("type %1").arg(t), this);
        pColumn->addWidget(pqTypes[t]);
        connect(pqTypes[t], &QRadioButton::clicked, this, [this, t]() {
            // Stored before the signal goes out, so a directly connected slot that reads the field
            // already finds the new type.
            TovixAlgCoreFieldStore(&psSonar->iBeamformerType, t);
            emit signalTxbfSteerTypeChanged(t);
        });
    }
    qControls = new QWidget(this);
    pColumn->addWidget(qControls);
}

void SonarOperatorStandIn::updateTxbfTypeFromGui(int tBfType)
{
    ++iTypeUpdates;
    // setChecked does not emit clicked, so the lambda above stays silent and the call is not
    // echoed to the tabs. Types outside 0 to 2, such as -1 or 5, check the last button.
    pqTypes[tBfType >= 0 && tBfType < 3 ? tBfType : 3]->setChecked(true);
    // The stored type decides here, not the argument, so the caller has to store it first.
    qControls->setEnabled(TovixAlgCoreFieldLoad(&psSonar->iBeamformerType) < 2);
}
