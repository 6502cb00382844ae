// Map pages of the logbook ("locator.html", "carte.html"): Leaflet over an
// outline of the world shipped with the program, so that coasts, markers and
// lines show with no network; OpenStreetMap tiles on top when the program
// loads the page with ?tiles=1 (it is on line).
//
// TrafiMap.create(options) makes the map and defines the page's functions:
// deleteOverlays(), CreateMarker(lat, lon, title, html), the centring
// function under options.centerName, TracePolyLine(lat1, lon1, lat2, lon2),
// and fills the form "localisation" (inputs "latitude", "longitude") on a
// click on the map (options.clickFillsForm) or when a marker has been
// dragged (options.draggable).
(function () {
  'use strict';

  var OFFLINE_MAX_ZOOM = 10;

  function num(v) {
    var n = typeof v === 'number' ? v : Number(String(v).trim());
    return isFinite(n) ? n : NaN;
  }

  function coordText(v) {
    return (Math.round(v * 1e5) / 1e5).toString();
  }

  // Flat lon, lat array -> Leaflet points.
  function points(flat) {
    var out = new Array(flat.length / 2);
    for (var i = 0; i < flat.length; i += 2) out[i / 2] = [flat[i + 1], flat[i]];
    return out;
  }

  // Great-circle path between two points, longitudes kept continuous so the
  // line crossing the 180th meridian does not run back across the map.
  function greatCircle(lat1, lon1, lat2, lon2, steps) {
    var d2r = Math.PI / 180;
    var p1 = [Math.cos(lat1 * d2r) * Math.cos(lon1 * d2r), Math.cos(lat1 * d2r) * Math.sin(lon1 * d2r), Math.sin(lat1 * d2r)];
    var p2 = [Math.cos(lat2 * d2r) * Math.cos(lon2 * d2r), Math.cos(lat2 * d2r) * Math.sin(lon2 * d2r), Math.sin(lat2 * d2r)];
    var dot = Math.max(-1, Math.min(1, p1[0] * p2[0] + p1[1] * p2[1] + p1[2] * p2[2]));
    var omega = Math.acos(dot);
    if (omega < 1e-9 || Math.PI - omega < 1e-9) return [[lat1, lon1], [lat2, lon2]];
    var out = [];
    var prevLon = lon1;
    for (var i = 0; i <= steps; i++) {
      var t = i / steps;
      var a = Math.sin((1 - t) * omega) / Math.sin(omega);
      var b = Math.sin(t * omega) / Math.sin(omega);
      var x = a * p1[0] + b * p2[0], y = a * p1[1] + b * p2[1], z = a * p1[2] + b * p2[2];
      var lat = Math.atan2(z, Math.sqrt(x * x + y * y)) / d2r;
      var lon = Math.atan2(y, x) / d2r;
      while (lon - prevLon > 180) lon -= 360;
      while (lon - prevLon < -180) lon += 360;
      prevLon = lon;
      out.push([lat, lon]);
    }
    return out;
  }

  function create(options) {
    var params = new URLSearchParams(window.location.search);
    var tiles = params.get('tiles') === '1';

    L.Icon.Default.imagePath = 'web/leaflet/images/';
    var map = L.map('map', {
      worldCopyJump: true,
      minZoom: 1,
      maxZoom: tiles ? 18 : OFFLINE_MAX_ZOOM,
      preferCanvas: false
    });
    map.attributionControl.setPrefix('<a href="https://leafletjs.com">Leaflet</a>');
    var world = window.TRAFI_WORLD;
    if (world) {
      var renderer = L.canvas({ padding: 0.5 });
      // One path holding every ring: the even-odd rule leaves lakes open.
      var rings = world.land.map(points);
      L.polygon(rings, {
        renderer: renderer, interactive: false, color: '#8c9a7a', weight: 0.7,
        fillColor: '#f2eedf', fillOpacity: 1, fillRule: 'evenodd', smoothFactor: 0.5
      }).addTo(map);
      L.polyline(world.borders.map(points), {
        renderer: renderer, interactive: false, color: '#b7a08e', weight: 0.7, smoothFactor: 0.5
      }).addTo(map);
      map.attributionControl.addAttribution('Natural Earth');
    }
    if (tiles) {
      var layer = L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
        maxZoom: 19,
        attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a>'
      });
      // A tile that does not come leaves the outline visible under it.
      layer.on('tileerror', function (e) { e.tile.style.visibility = 'hidden'; });
      layer.addTo(map);
    }
    map.setView(options.initialView || [30, 0], options.initialZoom || 2);

    var overlays = L.layerGroup().addTo(map);
    var form = document.forms.localisation;

    // The form "localisation": the position of the point clicked or of the
    // marker dragged last (and, when the form has it, that marker's title).
    function fillForm(latlng, title) {
      if (!form) return;
      var p = latlng.wrap();
      form.elements.latitude.value = coordText(p.lat);
      form.elements.longitude.value = coordText(p.lng);
      if (form.elements.indicatif) form.elements.indicatif.value = title || '';
    }

    function clearForm() {
      if (!form) return;
      for (var i = 0; i < form.elements.length; i++) form.elements[i].value = '';
    }

    window.deleteOverlays = function () {
      overlays.clearLayers();
      // A dragged marker that is gone no longer gives its position.
      if (options.draggable) clearForm();
    };

    // Coordinates arrive as numbers or as texts; a text that is not a number
    // places nothing.
    window.CreateMarker = function (lat, lon, title, html) {
      lat = num(lat); lon = num(lon);
      if (isNaN(lat) || isNaN(lon) || Math.abs(lat) > 90) return false;
      var marker = L.marker([lat, lon], { title: String(title), draggable: !!options.draggable });
      marker.bindPopup(String(html));
      if (options.draggable) {
        marker.on('dragend', function () { fillForm(marker.getLatLng(), marker.options.title); });
      }
      overlays.addLayer(marker);
      return true;
    };

    window[options.centerName || 'CenterMap'] = function (lat, lon, zoom) {
      lat = num(lat); lon = num(lon); zoom = num(zoom);
      if (isNaN(lat) || isNaN(lon)) return false;
      // Without animation: the map is where it was asked to be when the call returns.
      map.setView([lat, lon], isNaN(zoom) ? map.getZoom() : Math.min(zoom, map.getMaxZoom()), { animate: false });
      return true;
    };

    window.TracePolyLine = function (lat1, lon1, lat2, lon2) {
      lat1 = num(lat1); lon1 = num(lon1); lat2 = num(lat2); lon2 = num(lon2);
      if (isNaN(lat1) || isNaN(lon1) || isNaN(lat2) || isNaN(lon2)) return false;
      overlays.addLayer(L.polyline(greatCircle(lat1, lon1, lat2, lon2, 64), {
        color: '#c0262d', weight: 3, opacity: 0.9, interactive: false
      }));
      return true;
    };

    if (options.clickFillsForm) {
      var clicked = null;
      map.on('click', function (e) {
        fillForm(e.latlng);
        if (clicked) clicked.setLatLng(e.latlng);
        else clicked = L.circleMarker(e.latlng, { radius: 6, color: '#1a4fa0', weight: 2, fillOpacity: 0.4 }).addTo(map);
      });
    }

    // The program's object: window.external.Application and .Caption.
    if (window.qt && window.qt.webChannelTransport && window.QWebChannel) {
      new QWebChannel(window.qt.webChannelTransport, function (channel) {
        window.external = channel.objects.external;
        document.dispatchEvent(new Event('trafiexternal'));
      });
    }

    window.TrafiMap.map = map;
    window.TrafiMap.overlays = overlays;
    return map;
  }

  window.TrafiMap = { create: create, greatCircle: greatCircle };
})();
