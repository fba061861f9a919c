// Offline street map of the GPS views: the vehicle's position (an active and
// an inactive marker), its trail, two marker layers and a path the user can
// draw by clicking.  The program drives it only through the functions of
// "mainMap" and the signal of "pathArea".
//
// Tiles: the offline folder (mapDataPath), read both as the plugin's offline
// tile folder and, through a file address, as "<zoom>/<x>/<y>.png".  A tile
// server (mapTileHost) and a providers repository (mapProvidersRepository)
// are used only when the settings name them.  The map always shows the
// plugin's custom map type, whose one source is that folder or that server:
// the plugin's built-in providers, which are hosts outside, are never asked.
import QtQuick 2.0
import QtLocation 5.6
import QtPositioning 5.6
import QtQuick.Window 2.0

Item {
    id: root

    Plugin {
        id: mapPlugin
        name: "osm"
        PluginParameter {
            name: "osm.mapping.providersrepository.disabled"
            value: mapProvidersRepository === ""
        }
        PluginParameter {
            name: "osm.mapping.providersrepository.address"
            value: mapProvidersRepository !== "" ? mapProvidersRepository : mapDataPathx
        }
        PluginParameter {
            name: "osm.mapping.offline.directory"
            value: mapDataPath
        }
        PluginParameter {
            name: "osm.mapping.custom.host"
            value: mapTileHost !== "" ? mapTileHost : "file://" + mapDataPath
        }
    }

    Map {
        id: map
        objectName: "mainMap"
        anchors.fill: parent
        plugin: mapPlugin
        zoomLevel: 12
        maximumZoomLevel: 20
        center: QtPositioning.coordinate(43.3500, 5.1615, 0)
        gesture.enabled: true
        gesture.acceptedGestures: MapGestureArea.PinchGesture | MapGestureArea.PanGesture
                                  | MapGestureArea.FlickGesture

        // The custom type is the one whose source the settings give.
        function showLocalTiles() {
            for (var i = 0; i < supportedMapTypes.length; ++i) {
                if (supportedMapTypes[i].style === MapType.CustomMap) {
                    if (activeMapType !== supportedMapTypes[i])
                        activeMapType = supportedMapTypes[i]
                    return
                }
            }
        }
        Component.onCompleted: showLocalTiles()
        onSupportedMapTypesChanged: showLocalTiles()
        onActiveMapTypeChanged: showLocalTiles()

        MapPolyline {
            id: customPath
            objectName: "customPath"
            line.width: 2
            line.color: "#2b3181"
            visible: false
        }

        MapPolyline {
            id: trajectory
            objectName: "trajectory"
            line.width: 2
            line.color: "#b419d3"
        }

        MapItemView {
            model: markerModelPri
            delegate: MapQuickItem {
                coordinate: position
                anchorPoint.x: priImage.width / 2
                anchorPoint.y: priImage.height / 2
                sourceItem: Image {
                    id: priImage
                    source: "qrc:///res/dot_pri.png"
                }
            }
        }

        MapItemView {
            model: markerModelPost
            delegate: MapQuickItem {
                coordinate: position
                anchorPoint.x: postImage.width / 2
                anchorPoint.y: postImage.height / 2
                sourceItem: Image {
                    id: postImage
                    source: "qrc:///res/dot_post.png"
                }
            }
        }

        MapQuickItem {
            id: markerInactive
            objectName: "markerInactive"
            coordinate: QtPositioning.coordinate(43.3500, 5.1615, 0)
            anchorPoint.x: inactiveImage.width / 2
            anchorPoint.y: inactiveImage.height / 2
            visible: true
            sourceItem: Image {
                id: inactiveImage
                source: "qrc:///res/dot_cur_inactive.png"
            }
        }

        MapQuickItem {
            id: markerActive
            objectName: "markerActive"
            coordinate: QtPositioning.coordinate(43.3500, 5.1615, 0)
            anchorPoint.x: activeImage.width / 2
            anchorPoint.y: activeImage.height / 2
            visible: false
            sourceItem: Image {
                id: activeImage
                source: "qrc:///res/dot_cur_active.png"
            }
        }

        function recenter(lon, lat) {
            map.center = QtPositioning.coordinate(lat, lon)
            map.update()
        }

        function updatePath(lon, lat, plotPathLength) {
            if (trajectory.pathLength() >= plotPathLength && trajectory.pathLength() > 0)
                trajectory.removeCoordinate(0)
            trajectory.addCoordinate(QtPositioning.coordinate(lat, lon))
        }

        function positionChange(lat, lon) {
            markerInactive.coordinate = QtPositioning.coordinate(lat, lon, 0)
            markerActive.coordinate = QtPositioning.coordinate(lat, lon, 0)
        }

        function toggleMarkerVisibility(marker) {
            if (marker === "modelCur" && markerInactive.visible) {
                markerInactive.visible = false
                markerActive.visible = true
            } else if (marker === "modelCurInactive" && markerActive.visible) {
                markerActive.visible = false
                markerInactive.visible = true
            }
        }

        function setCustomInput(state) {
            pathArea.enabled = state
        }

        function resetCustomPath() {
            customPath.path = []
            customPath.visible = false
        }

        function alterCoord(lat, lon, index) {
            customPath.visible = true
            if (index === -1 || customPath.pathLength() === 0) {
                customPath.addCoordinate(QtPositioning.coordinate(lat, lon, 0))
            } else if (lat === "add") {
                customPath.insertCoordinate(index, QtPositioning.coordinate(0, 0, 0))
            } else if (lat === "remove") {
                customPath.removeCoordinate(index)
            } else if (index >= 0 && index < customPath.pathLength()) {
                var path = customPath.path
                path[index] = QtPositioning.coordinate(lat, lon, 0)
                customPath.path = path
            }
        }
    }

    MouseArea {
        id: pathArea
        objectName: "pathArea"
        anchors.fill: parent
        enabled: false
        signal qmlSignal(string msg)
        onClicked: {
            customPath.visible = true
            customPath.addCoordinate(map.toCoordinate(Qt.point(mouse.x, mouse.y)))
            // The whole path as text: each coordinate in the positioning
            // module's degrees-minutes-seconds form with its altitude, the
            // coordinates joined by ",".
            pathArea.qmlSignal(String(customPath.path))
        }
    }
}
