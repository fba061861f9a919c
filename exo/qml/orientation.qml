// Attitude of the tracked vehicle: its model in a 3-D scene, turned by the
// program through rotate(x, y, z, angle) of "rootscene" (axis unnormalised,
// angle in degrees).
import QtQuick 2.0
import QtQuick.Scene3D 2.0
import Qt3D.Core 2.0
import Qt3D.Render 2.0
import Qt3D.Input 2.0
import Qt3D.Extras 2.0

Rectangle {
    id: root
    color: "lightblue"

    Scene3D {
        anchors.fill: parent
        aspects: ["input", "logic"]
        cameraAspectRatioMode: Scene3D.AutomaticAspectRatio

        Entity {
            id: sceneRoot
            objectName: "rootscene"

            function rotate(x, y, z, angle) {
                vehicleTransform.angle = angle
                vehicleTransform.axis = Qt.vector3d(x, y, z)
            }

            Camera {
                id: camera
                projectionType: CameraLens.PerspectiveProjection
                fieldOfView: 45
                nearPlane: 0.1
                farPlane: 1000.0
                position: Qt.vector3d(0.0, 0.0, 150.0)
                upVector: Qt.vector3d(0.0, 1.0, 0.0)
                viewCenter: Qt.vector3d(0.0, 0.0, 0.0)
            }

            components: [
                RenderSettings {
                    activeFrameGraph: ForwardRenderer {
                        camera: camera
                        clearColor: "transparent"
                    }
                },
                InputSettings { }
            ]

            PhongMaterial {
                id: material
                ambient: "#2b3181"
            }

            Mesh {
                id: vehicleMesh
                source: "qrc:///res/dolmi.stl"
            }

            Transform {
                id: vehicleTransform
                objectName: "vehicleTransform"
                property vector3d axis: Qt.vector3d(0, 0, 1)
                property real angle: 0
                scale: 1
                rotation: fromAxisAndAngle(axis, angle)
            }

            Entity {
                id: vehicle
                components: [vehicleMesh, material, vehicleTransform]
            }
        }
    }
}
