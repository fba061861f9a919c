// Street map under the sonar operator's plots (the PPI and the predictor)
// and under the sonar simulator's view.  The window drives it only through
// the functions of "mainMap" and the values of the plugin parameters named
// below; the PPI map shows the context property "markerModel".
//
// Tiles come from the offline folder and the tile cache the window names, and
// through the plugin's custom map type from a file address of the offline
// folder ("customHost"): the map always shows that type, so the plugin's
// built-in providers, which are hosts outside, are never asked.
import QtQuick 2.0
import QtQuick.Window 2.2
import QtLocation 5.9
import QtPositioning 5.9

Item {
    id: root
    objectName: "mainItem"

    Plugin {
        id: mapPlugin
        objectName: "mainOsmPlugin"
        name: "osm"
        PluginParameter {
            objectName: "providersRepository"
            name: "osm.mapping.providersrepository.disabled"
            value: true
        }
        PluginParameter {
            objectName: "offlineDir"
            name: "osm.mapping.offline.directory"
        }
        PluginParameter {
            objectName: "repositoryAddress"
            name: "osm.mapping.providersrepository.address"
        }
        PluginParameter {
            objectName: "customHost"
            name: "osm.mapping.custom.host"
        }
        PluginParameter {
            objectName: "cacheDir"
            name: "osm.mapping.cache.directory"
        }
        PluginParameter {
            name: "osm.mapping.cache.disk.cost_strategy"
            value: "unitary"
        }
        PluginParameter {
            objectName: "cacheSize"
            name: "osm.mapping.cache.disk.size"
        }
        PluginParameter {
            objectName: "highDpi"
            name: "osm.mapping.highdpi_tiles"
        }
    }

    Map {
        id: map
        objectName: "mainMap"
        anchors.fill: parent
        plugin: mapPlugin
        center: QtPositioning.coordinate(43.323293, 5.122765)
        zoomLevel: 15
        visible: false
        copyrightsVisible: false
        property int numberMapTypes: 0
        property variant namesMapTypes

        // The plugin may report its map types after the map is completed.
        // The custom type is the one whose source the window gives.
        function takeMapTypes() {
            numberMapTypes = supportedMapTypes.length
            for (var i = 0; i < supportedMapTypes.length; ++i) {
                if (supportedMapTypes[i].style === MapType.CustomMap) {
                    if (activeMapType !== supportedMapTypes[i])
                        activeMapType = supportedMapTypes[i]
                    return
                }
            }
        }
        Component.onCompleted: takeMapTypes()
        onSupportedMapTypesChanged: takeMapTypes()
        onActiveMapTypeChanged: takeMapTypes()

        // The zoom first: the map bounds its centre's latitude by what its
        // zoom and size show, taking the bounds when the zoom changes, so a
        // centre given before a new zoom could be cut to the bounds of the
        // old one.  The centre is set whole, never half old and half new.
        function recenter(lat, lng, zoom) {
            zoomLevel = zoom
            center = QtPositioning.coordinate(lat, lng)
            update()
        }
        function bearingOfMap(bear) {
            bearing = bear
            update()
        }
        function panMap(deltax, delty, zoom) {
            pan(deltax, delty)
            zoomLevel = zoom
        }
        function showMap(bShowMap) {
            visible = bShowMap
        }
        // Only the custom type has a source of the window's; other types
        // would ask hosts outside.
        function changeMapType(iMapTypeIndex) {
            takeMapTypes()
        }

        MapItemView {
            model: typeof markerModel !== "undefined" ? markerModel : null
            delegate: MapQuickItem {
                coordinate: position
                anchorPoint.x: markerImage.width / 2
                anchorPoint.y: markerImage.height / 2
                sourceItem: Image {
                    id: markerImage
                    source: "qrc:///res/marker.png"
                }
            }
        }
    }
}
