<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>&lt;p&gt;Operating software for KORVEX DCCT readout units: connection, configuration, live current and temperature traces, SD-card transfer.&lt;br&gt;Copyright &amp;copy; &amp;lt;date&amp;gt; Halvorn Instruments Ltd.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Bediensoftware für KORVEX-DCCT-Auswertegeräte: Verbindung, Konfiguration, Live-Kurven von Strom und Temperatur, Übertragung von der SD-Karte.&lt;br&gt;Copyright &amp;copy; &amp;lt;date&amp;gt; Halvorn Instruments Ltd.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&amp;lt;name&amp;gt; is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version. It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for more details.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&amp;lt;name&amp;gt; ist freie Software: Sie können es unter den Bedingungen der GNU General Public License, wie von der Free Software Foundation veröffentlicht, weitergeben und/oder verändern, entweder gemäß Version 3 der Lizenz oder (nach Ihrer Wahl) jeder späteren Version. Es wird in der Hoffnung verbreitet, dass es nützlich sein wird, aber OHNE JEDE GEWÄHRLEISTUNG, sogar ohne die implizite Gewährleistung der MARKTFÄHIGKEIT oder EIGNUNG FÜR EINEN BESTIMMTEN ZWECK. Einzelheiten stehen in der GNU General Public License.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Third-party libraries:&lt;br&gt;Qt &amp;lt;qt-version&amp;gt; &amp;ndash; The Qt Company Ltd. and other contributors, under the GNU Lesser General Public License version 3 (LGPL-3.0)&lt;br&gt;QCustomPlot &amp;lt;qcp-version&amp;gt; &amp;ndash; Emanuel Eichhammer, under the GNU General Public License version 3 or later (GPL-3.0-or-later)&lt;/p&gt;</source>
        <translation>&lt;p&gt;Bibliotheken Dritter:&lt;br&gt;Qt &amp;lt;qt-version&amp;gt; &amp;ndash; The Qt Company Ltd. und weitere Mitwirkende, unter der GNU Lesser General Public License Version 3 (LGPL-3.0)&lt;br&gt;QCustomPlot &amp;lt;qcp-version&amp;gt; &amp;ndash; Emanuel Eichhammer, unter der GNU General Public License Version 3 oder später (GPL-3.0-or-later)&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Acquisition_control</name>
    <message>
        <source>Connection Error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Zuerst mit dem KORVEX verbinden</translation>
    </message>
    <message>
        <source>Acquisition Error</source>
        <translation>Erfassungsfehler</translation>
    </message>
    <message>
        <source>Critical Error</source>
        <translation>Kritischer Fehler</translation>
    </message>
    <message>
        <source>None of KORVEX have Trigger output (i.e. is a Master)</source>
        <translation>Kein KORVEX hat einen Trigger-Ausgang (ist also Master)</translation>
    </message>
    <message>
        <source>STOP ALL</source>
        <translation>ALLE STOPPEN</translation>
    </message>
    <message>
        <source>Acquire All</source>
        <translation>Alle erfassen</translation>
    </message>
</context>
<context>
    <name>Broker_unit_picker</name>
    <message>
        <source>node offline</source>
        <translation>Knoten offline</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>verbindet</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>verloren</translation>
    </message>
    <message>
        <source>reconnecting</source>
        <translation>verbindet erneut</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Units at %1</source>
        <translation>Geräte bei %1</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Knoten</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Model / head</source>
        <translation>Modell / Kopf</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Acquiring</source>
        <translation>Erfassung läuft</translation>
    </message>
    <message>
        <source>Units the broker's nodes announce</source>
        <translation>Geräte, die die Knoten des Brokers melden</translation>
    </message>
    <message>
        <source>Asking the broker at %1 for its units...</source>
        <translation>Der Broker bei %1 wird nach seinen Geräten gefragt...</translation>
    </message>
    <message>
        <source>Cannot list the units at %1: %2</source>
        <translation>Die Geräte bei %1 können nicht aufgelistet werden: %2</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>The broker at %1 answers; no node there announces a unit yet.</source>
        <translation>Der Broker bei %1 antwortet; noch meldet dort kein Knoten ein Gerät.</translation>
    </message>
    <message numerus="yes">
        <source>%n unit(s) announced at %1.</source>
        <translation><numerusform>%n Gerät bei %1 gemeldet.</numerusform><numerusform>%n Geräte bei %1 gemeldet.</numerusform></translation>
    </message>
</context>
<context>
    <name>ChangeLog</name>
    <message>
        <source>Changelog</source>
        <translation>Änderungen</translation>
    </message>
</context>
<context>
    <name>Connection_code</name>
    <message>
        <source>Open Error</source>
        <translation>Fehler beim Öffnen</translation>
    </message>
    <message>
        <source>Connection Timeout</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>Permission Error</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>KORVEX is not responding. Is it a KORVEX?</source>
        <translation>Der KORVEX antwortet nicht. Ist es ein KORVEX?</translation>
    </message>
    <message>
        <source>Host Not Found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>Connection Refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>Netzwerkfehler</translation>
    </message>
    <message>
        <source>The node is offline</source>
        <translation>Der Knoten ist offline</translation>
    </message>
    <message>
        <source>The broker is unreachable</source>
        <translation>Der Broker ist nicht erreichbar</translation>
    </message>
    <message>
        <source>The broker refused the login</source>
        <translation>Der Broker hat die Anmeldung abgelehnt</translation>
    </message>
</context>
<context>
    <name>Device_table</name>
    <message>
        <source>Add New</source>
        <translation>Neu hinzufügen</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>%1 is already used by row %2 (%3)</source>
        <translation>%1 wird schon von Zeile %2 verwendet (%3)</translation>
    </message>
    <message>
        <source>Remove row</source>
        <translation>Zeile entfernen</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichten</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Acquire</source>
        <translation>Erfassen</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Acquire All</source>
        <translation>Alle erfassen</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>Critical Error</source>
        <translation>Kritischer Fehler</translation>
    </message>
    <message>
        <source>The table holds at most %1 units; remove a row first.</source>
        <translation>Die Tabelle fasst höchstens %1 Geräte; zuerst eine Zeile entfernen.</translation>
    </message>
    <message>
        <source>These units could not be connected at start:
%1</source>
        <translation>Diese Geräte konnten beim Start nicht verbunden werden:
%1</translation>
    </message>
    <message>
        <source>This row reaches its unit through a broker; remove it and add the unit as a new row.</source>
        <translation>Diese Zeile erreicht ihr Gerät über einen Broker; entfernen Sie sie und fügen Sie das Gerät als neue Zeile hinzu.</translation>
    </message>
    <message>
        <source>This row reaches its unit directly; remove it and add the unit reached through a broker as a new row.</source>
        <translation>Diese Zeile erreicht ihr Gerät direkt; entfernen Sie sie und fügen Sie das über einen Broker erreichte Gerät als neue Zeile hinzu.</translation>
    </message>
</context>
<context>
    <name>Dialog_password</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Enter Password:</source>
        <translation>Passwort eingeben:</translation>
    </message>
</context>
<context>
    <name>Dialog_status</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>SD-Card Mount Error</source>
        <translation>SD-Karte: Fehler beim Einbinden</translation>
    </message>
    <message>
        <source>SD-Card  Error</source>
        <translation>SD-Karte: Fehler</translation>
    </message>
    <message>
        <source>SD-Card  Full</source>
        <translation>SD-Karte voll</translation>
    </message>
    <message>
        <source>Buffer OverFlow</source>
        <translation>Pufferüberlauf</translation>
    </message>
    <message>
        <source>DCCT-Head Fault</source>
        <translation>DCCT-Kopf gestört</translation>
    </message>
    <message>
        <source>DCCT Not Matched</source>
        <translation>DCCT nicht abgeglichen</translation>
    </message>
    <message>
        <source>KORVEX Not Ready</source>
        <translation>KORVEX nicht bereit</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Over Limit Alarm</source>
        <translation>Alarm: über dem Grenzwert</translation>
    </message>
    <message>
        <source>Under Limit Alarm</source>
        <translation>Alarm: unter dem Grenzwert</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Zuerst mit dem KORVEX verbinden</translation>
    </message>
</context>
<context>
    <name>Event_log</name>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>Event_log_dock</name>
    <message>
        <source>Event Log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
    <message>
        <source>Every message of this session with its time and unit, oldest first</source>
        <translation>Jede Meldung dieser Sitzung mit Zeit und Gerät, die älteste zuerst</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>The event log cannot be saved: %1</source>
        <translation>Das Ereignisprotokoll kann nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>Event_sources</name>
    <message>
        <source>Link lost: %1</source>
        <translation>Verbindung verloren: %1</translation>
    </message>
    <message>
        <source>Link lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>Link restored</source>
        <translation>Verbindung wiederhergestellt</translation>
    </message>
    <message>
        <source>Recording started: %1</source>
        <translation>Aufzeichnung begonnen: %1</translation>
    </message>
    <message>
        <source>Recording ended: %1</source>
        <translation>Aufzeichnung beendet: %1</translation>
    </message>
</context>
<context>
    <name>Keychain_store</name>
    <message>
        <source>no secret store</source>
        <translation>kein Schlüsselbund</translation>
    </message>
    <message>
        <source>the secret store did not answer</source>
        <translation>der Schlüsselbund hat nicht geantwortet</translation>
    </message>
</context>
<context>
    <name>Link_reconnection</name>
    <message>
        <source>Critical Error</source>
        <translation>Kritischer Fehler</translation>
    </message>
    <message>
        <source>%1: link restored</source>
        <translation>%1: Verbindung wiederhergestellt</translation>
    </message>
    <message>
        <source>%1: no longer reconnecting</source>
        <translation>%1: kein erneuter Verbindungsversuch mehr</translation>
    </message>
    <message>
        <source>%1: link lost at %2</source>
        <translation>%1: Verbindung verloren um %2</translation>
    </message>
    <message>
        <source>, reconnecting</source>
        <translation>, verbinde erneut</translation>
    </message>
    <message>
        <source>, reconnecting (attempt %1)</source>
        <translation>, verbinde erneut (Versuch %1)</translation>
    </message>
    <message>
        <source>, next attempt in %1 s (attempt %2)</source>
        <translation>, nächster Versuch in %1 s (Versuch %2)</translation>
    </message>
</context>
<context>
    <name>Live_plot</name>
    <message>
        <source>Time [hh:mm:ss]</source>
        <translation>Zeit [hh:mm:ss]</translation>
    </message>
    <message>
        <source>Current [A]</source>
        <translation>Strom [A]</translation>
    </message>
    <message>
        <source>Temperature °C</source>
        <translation>Temperatur °C</translation>
    </message>
    <message>
        <source>Readings outside the current axis: %1 (Autoscale Current in the plot's menu)</source>
        <translation>Messwerte außerhalb der Stromachse: %1 (Strom automatisch skalieren im Menü des Diagramms)</translation>
    </message>
    <message>
        <source>Each trace keeps its newest %1 points; older points are dropped from the plot</source>
        <translation>Jede Kurve behält ihre neuesten %1 Punkte; ältere Punkte verschwinden aus dem Diagramm</translation>
    </message>
    <message>
        <source>%1: the plot fell behind and dropped %2 samples; the recording keeps every sample</source>
        <translation>%1: das Diagramm kam nicht nach und ließ %2 Messwerte aus; die Aufzeichnung enthält jeden Messwert</translation>
    </message>
</context>
<context>
    <name>Login_file</name>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>others may open %1</source>
        <translation>andere dürfen %1 öffnen</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>others may read %1</source>
        <translation>andere dürfen %1 lesen</translation>
    </message>
    <message>
        <source>%1 is too large</source>
        <translation>%1 ist zu groß</translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 ist beschädigt</translation>
    </message>
    <message>
        <source>cannot make %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>Loss_questions</name>
    <message numerus="yes">
        <source>%n unit(s) acquiring:</source>
        <translation><numerusform>%n Gerät erfasst:</numerusform><numerusform>%n Geräte erfassen:</numerusform></translation>
    </message>
    <message>
        <source>Quitting stops their acquisitions, and their recordings end.</source>
        <translation>Beim Beenden werden ihre Erfassungen gestoppt, und ihre Aufzeichnungen enden.</translation>
    </message>
    <message>
        <source>Quit KORVEX Viewer</source>
        <translation>KORVEX Viewer beenden</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>%1 is connected and acquiring.

Removing its row ends the link and the recording; the unit goes on acquiring.</source>
        <translation>%1 ist verbunden und erfasst.

Das Entfernen der Zeile beendet die Verbindung und die Aufzeichnung; das Gerät erfasst weiter.</translation>
    </message>
    <message>
        <source>%1 is connected.

Removing its row ends the link.</source>
        <translation>%1 ist verbunden.

Das Entfernen der Zeile beendet die Verbindung.</translation>
    </message>
    <message>
        <source>Remove Unit</source>
        <translation>Gerät entfernen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>KORVEX Viewer</source>
        <translation>KORVEX Viewer</translation>
    </message>
    <message>
        <source>Data Logger</source>
        <translation>Datenlogger</translation>
    </message>
    <message>
        <source>IP / COM</source>
        <translation>IP / COM</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Einrichten</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Acquisition</source>
        <translation>Erfassung</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;KORVEX-Viewer</source>
        <translation>&amp;KORVEX-Viewer</translation>
    </message>
    <message>
        <source>&amp;Units</source>
        <translation>&amp;Geräte</translation>
    </message>
    <message>
        <source>&amp;Connect Units at Start</source>
        <translation>Geräte beim Start &amp;verbinden</translation>
    </message>
    <message>
        <source>Connect the units of the table when the viewer starts</source>
        <translation>Die Geräte der Tabelle beim Programmstart verbinden</translation>
    </message>
    <message>
        <source>&amp;Reconnect Lost Links</source>
        <translation>Verlorene Verbindungen &amp;wiederherstellen</translation>
    </message>
    <message>
        <source>Try again to reach a unit whose link was lost</source>
        <translation>Ein Gerät, dessen Verbindung verloren ging, erneut zu erreichen versuchen</translation>
    </message>
    <message>
        <source>&amp;Open Recording...</source>
        <translation>Aufzeichnung ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Close Recordings</source>
        <translation>Aufzeichnungen &amp;schließen</translation>
    </message>
    <message>
        <source>Check for &amp;Updates...</source>
        <translation>Nach &amp;Aktualisierungen suchen...</translation>
    </message>
    <message>
        <source>&amp;Website Updates</source>
        <translation>Aktualisierungen im &amp;Web</translation>
    </message>
    <message>
        <source>&amp;Automatic Updates Enabled</source>
        <translation>Automatische Aktualisierung &amp;eingeschaltet</translation>
    </message>
    <message>
        <source>C&amp;hangelog</source>
        <translation>Än&amp;derungen</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>One row per unit: address, connection, setup, model, name, status, acquisition, monitor and removal; the last row adds a unit</source>
        <translation>Eine Zeile je Gerät: Adresse, Verbindung, Einrichtung, Modell, Name, Status, Erfassung, Anzeige und Entfernen; die letzte Zeile fügt ein Gerät hinzu</translation>
    </message>
    <message>
        <source>Live plot</source>
        <translation>Live-Diagramm</translation>
    </message>
    <message>
        <source>Current and temperatures of the units over time, and the recordings opened</source>
        <translation>Strom und Temperaturen der Geräte über der Zeit, und die geöffneten Aufzeichnungen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Event Log</source>
        <translation>&amp;Ereignisprotokoll</translation>
    </message>
    <message>
        <source>Not allow in multiple acquisition in progress</source>
        <translation>Während einer gemeinsamen Erfassung nicht erlaubt</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>KORVEX Viewer was installed from the system's packages: its updates come with the system's package manager.</source>
        <translation>KORVEX Viewer wurde aus den Paketen des Systems installiert: Aktualisierungen kommen mit der Paketverwaltung des Systems.</translation>
    </message>
    <message>
        <source>The settings cannot be saved in %1. Changes last only until the program ends.</source>
        <translation>Die Einstellungen können nicht in %1 gespeichert werden. Änderungen gelten nur bis zum Programmende.</translation>
    </message>
    <message>
        <source>the name must end in .png or .pdf</source>
        <translation>der Name muss auf .png oder .pdf enden</translation>
    </message>
    <message>
        <source>the plot could not be drawn</source>
        <translation>das Diagramm konnte nicht gezeichnet werden</translation>
    </message>
    <message>
        <source>Hann</source>
        <translation>Hann</translation>
    </message>
    <message>
        <source>Flat top</source>
        <translation>Flat-Top</translation>
    </message>
    <message>
        <source>Rectangular</source>
        <translation>Rechteck</translation>
    </message>
</context>
<context>
    <name>Measure_panel</name>
    <message>
        <source>Trace</source>
        <translation>Kurve</translation>
    </message>
    <message>
        <source>A (nearest sample)</source>
        <translation>A (nächster Messwert)</translation>
    </message>
    <message>
        <source>Time A</source>
        <translation>Zeit A</translation>
    </message>
    <message>
        <source>B (nearest sample)</source>
        <translation>B (nächster Messwert)</translation>
    </message>
    <message>
        <source>Time B</source>
        <translation>Zeit B</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>RMS</source>
        <translation>Effektivwert</translation>
    </message>
    <message>
        <source>Std dev</source>
        <translation>Standardabw.</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Time of min</source>
        <translation>Zeit des Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Time of max</source>
        <translation>Zeit des Max</translation>
    </message>
    <message>
        <source>Peak-to-peak</source>
        <translation>Spitze-Spitze</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>CSV speichern...</translation>
    </message>
    <message>
        <source>Δt = %1 s    1/Δt = %2 Hz</source>
        <translation>Δt = %1 s    1/Δt = %2 Hz</translation>
    </message>
    <message>
        <source>Between the cursors</source>
        <translation>Zwischen den Cursorn</translation>
    </message>
    <message>
        <source>Visible time range</source>
        <translation>Sichtbarer Zeitbereich</translation>
    </message>
    <message>
        <source>Save Statistics</source>
        <translation>Statistik speichern</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>CSV-Datei (*.csv);; Alle (*.*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>Measure_tools</name>
    <message>
        <source>Time Cursors</source>
        <translation>Zeitcursor</translation>
    </message>
    <message>
        <source>Range Statistics</source>
        <translation>Bereichsstatistik</translation>
    </message>
    <message>
        <source>Spectrum...</source>
        <translation>Spektrum...</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>There is no trace to take a spectrum of.</source>
        <translation>Es gibt keine Kurve, deren Spektrum sich bilden ließe.</translation>
    </message>
    <message>
        <source>the visible time range</source>
        <translation>der sichtbare Zeitbereich</translation>
    </message>
    <message>
        <source>between the cursors</source>
        <translation>zwischen den Cursorn</translation>
    </message>
    <message>
        <source>The range holds too few samples of %1 for a spectrum.</source>
        <translation>Der Bereich enthält zu wenige Messwerte von %1 für ein Spektrum.</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Current [A]:</source>
        <translation>Strom [A]:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Head T. [°C]:</source>
        <translation>Kopf-T. [°C]:</translation>
    </message>
    <message>
        <source>Ext T. [°C]:</source>
        <translation>Ext. T. [°C]:</translation>
    </message>
</context>
<context>
    <name>New_connection_dialog</name>
    <message>
        <source>IP / COM</source>
        <translation>IP / COM</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Serial - USB</source>
        <translation>Seriell - USB</translation>
    </message>
    <message>
        <source>Serial port:</source>
        <translation>Serielle Schnittstelle:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>Broker</source>
        <translation>Broker</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>TLS, CA file:</source>
        <translation>TLS, CA-Datei:</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Choose the CA file</source>
        <translation>Die CA-Datei wählen</translation>
    </message>
    <message>
        <source>Give the broker's address.</source>
        <translation>Die Adresse des Brokers angeben.</translation>
    </message>
    <message>
        <source>"%1" is not a host name or an IP address.</source>
        <translation>„%1“ ist weder ein Hostname noch eine IP-Adresse.</translation>
    </message>
    <message>
        <source>The port is a whole number from 1 to 65535.</source>
        <translation>Der Port ist eine ganze Zahl von 1 bis 65535.</translation>
    </message>
    <message>
        <source>Choose the CA file for TLS.</source>
        <translation>Die CA-Datei für TLS wählen.</translation>
    </message>
    <message>
        <source>The CA file %1 is not a file this program can read.</source>
        <translation>Die CA-Datei %1 ist keine Datei, die dieses Programm lesen kann.</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA-Datei</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt);;All files (*)</source>
        <translation>Zertifikate (*.pem *.crt);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>Plot_interaction</name>
    <message>
        <source>Move to top left</source>
        <translation>Nach oben links</translation>
    </message>
    <message>
        <source>Move to top center</source>
        <translation>Nach oben Mitte</translation>
    </message>
    <message>
        <source>Move to top right</source>
        <translation>Nach oben rechts</translation>
    </message>
    <message>
        <source>Move to bottom right</source>
        <translation>Nach unten rechts</translation>
    </message>
    <message>
        <source>Move to bottom left</source>
        <translation>Nach unten links</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Click a trace first to select it</source>
        <translation>Zuerst eine Kurve anklicken, um sie auszuwählen</translation>
    </message>
    <message>
        <source>Points/Line</source>
        <translation>Punkte/Linie</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Autoscale Current</source>
        <translation>Strom automatisch skalieren</translation>
    </message>
    <message>
        <source>Autoscale Temperature</source>
        <translation>Temperatur automatisch skalieren</translation>
    </message>
    <message>
        <source>Autoscale Time</source>
        <translation>Zeit automatisch skalieren</translation>
    </message>
    <message>
        <source>Current Axis Follows Readings</source>
        <translation>Stromachse folgt den Messwerten</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Bild speichern...</translation>
    </message>
    <message>
        <source>Save Data...</source>
        <translation>Daten speichern...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Graphs must be of the same length</source>
        <translation>Die Kurven müssen gleich lang sein</translation>
    </message>
    <message>
        <source>Save Graph</source>
        <translation>Kurve speichern</translation>
    </message>
    <message>
        <source>Text File (*.txt);; All (*.*)</source>
        <translation>Textdatei (*.txt);; Alle (*.*)</translation>
    </message>
    <message>
        <source>PNG Image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>PDF File (*.pdf)</source>
        <translation>PDF-Datei (*.pdf)</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>Daten speichern</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>CSV-Datei (*.csv);; Alle (*.*)</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>KORVEX Viewer</source>
        <translation>KORVEX Viewer</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>Die Datei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
</context>
<context>
    <name>Quit_guard</name>
    <message>
        <source>Stopping the acquisitions...</source>
        <translation>Die Erfassungen werden gestoppt...</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>the folder %1 lies on a file system of the system's own (%2), not one for data; choose another recording folder</source>
        <translation>der Ordner %1 liegt auf einem Dateisystem des Systems (%2), nicht auf einem für Daten; wählen Sie einen anderen Aufzeichnungsordner</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>free space below %1 MB, recording stopped</source>
        <translation>freier Speicher unter %1 MB, Aufzeichnung beendet</translation>
    </message>
    <message>
        <source>the file was removed</source>
        <translation>die Datei wurde entfernt</translation>
    </message>
    <message>
        <source>Recording of %1 to %2 stopped: %3</source>
        <translation>Aufzeichnung von %1 nach %2 beendet: %3</translation>
    </message>
    <message>
        <source>unit</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>cannot create the file</source>
        <translation>die Datei kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot set up the file</source>
        <translation>die Datei kann nicht eingerichtet werden</translation>
    </message>
    <message>
        <source>cannot write the samples</source>
        <translation>die Messwerte können nicht geschrieben werden</translation>
    </message>
    <message>
        <source>an incomplete batch</source>
        <translation>ein unvollständiger Block</translation>
    </message>
    <message>
        <source>cannot write the file</source>
        <translation>die Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot close the file</source>
        <translation>die Datei kann nicht geschlossen werden</translation>
    </message>
</context>
<context>
    <name>Recording_control</name>
    <message>
        <source>&amp;Recording</source>
        <translation>Au&amp;fzeichnung</translation>
    </message>
    <message>
        <source>&amp;Record Acquisitions</source>
        <translation>Erfassungen &amp;aufzeichnen</translation>
    </message>
    <message>
        <source>Open Recording &amp;Folder</source>
        <translation>Aufzeichnungs&amp;ordner öffnen</translation>
    </message>
    <message>
        <source>Recording off</source>
        <translation>Aufzeichnung aus</translation>
    </message>
    <message>
        <source>Recording folder: </source>
        <translation>Aufzeichnungsordner: </translation>
    </message>
    <message>
        <source>Recording %1 (%2)</source>
        <translation>Aufzeichnung %1 (%2)</translation>
    </message>
    <message>
        <source>Recording %1 files (%2)</source>
        <translation>Aufzeichnung von %1 Dateien (%2)</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufzeichnung</translation>
    </message>
</context>
<context>
    <name>Recording_opener</name>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>HDF5 Recording (*.h5 *.hdf5);; All (*.*)</source>
        <translation>HDF5-Aufzeichnung (*.h5 *.hdf5);; Alle (*.*)</translation>
    </message>
    <message>
        <source>Opening recordings...</source>
        <translation>Aufzeichnungen werden geöffnet...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Opening %n recording(s)...</source>
        <translation>Aufzeichnungen werden geöffnet: %n...</translation>
    </message>
    <message>
        <source>Opening cancelled</source>
        <translation>Öffnen abgebrochen</translation>
    </message>
    <message>
        <source>Opened %n recording(s)</source>
        <translation>Geöffnete Aufzeichnungen: %n</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation>%1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 was opened as far as it is readable:
%2</source>
        <translation>%1 wurde geöffnet, soweit es lesbar ist:
%2</translation>
    </message>
</context>
<context>
    <name>Recording_reader</name>
    <message>
        <source>an unknown place</source>
        <translation>einem unbekannten Ort</translation>
    </message>
    <message>
        <source>external files</source>
        <translation>externen Dateien</translation>
    </message>
    <message>
        <source>other datasets (a virtual dataset)</source>
        <translation>anderen Datensätzen (ein virtueller Datensatz)</translation>
    </message>
    <message>
        <source>The dataset '%1' is a link to another file; it is not read.</source>
        <translation>Der Datensatz '%1' ist ein Verweis auf eine andere Datei; er wird nicht gelesen.</translation>
    </message>
    <message>
        <source>The dataset '%1' could not be opened.</source>
        <translation>Der Datensatz '%1' konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The dataset '%1' keeps its samples outside the file, in %2; it is not read.</source>
        <translation>Der Datensatz '%1' hält seine Messwerte außerhalb der Datei, in %2; er wird nicht gelesen.</translation>
    </message>
    <message>
        <source>The dataset '%1' holds no numbers.</source>
        <translation>Der Datensatz '%1' enthält keine Zahlen.</translation>
    </message>
    <message>
        <source>The dataset '%1' is not a list of samples.</source>
        <translation>Der Datensatz '%1' ist keine Liste von Messwerten.</translation>
    </message>
    <message>
        <source>Only the first %1 of the %2 samples of '%3' are read.</source>
        <translation>Nur die ersten %1 der %2 Messwerte von '%3' werden gelesen.</translation>
    </message>
    <message>
        <source>The dataset '%1' is stored up to sample %2 of %3; the rest is not in the file.</source>
        <translation>Der Datensatz '%1' ist bis Messwert %2 von %3 gespeichert; der Rest fehlt in der Datei.</translation>
    </message>
    <message>
        <source>The dataset '%1' is readable up to sample %2 of %3; the rest is damaged.</source>
        <translation>Der Datensatz '%1' ist bis Messwert %2 von %3 lesbar; der Rest ist beschädigt.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>It is not an HDF5 file.</source>
        <translation>Sie ist keine HDF5-Datei.</translation>
    </message>
    <message>
        <source>The file is truncated: it ends before the data it lists.</source>
        <translation>Die Datei ist abgeschnitten: Sie endet vor den Daten, die sie aufführt.</translation>
    </message>
    <message>
        <source>The HDF5 library cannot open it.</source>
        <translation>Die HDF5-Bibliothek kann sie nicht öffnen.</translation>
    </message>
    <message>
        <source>The HDF5 library cannot open it (%1).</source>
        <translation>Die HDF5-Bibliothek kann sie nicht öffnen (%1).</translation>
    </message>
    <message>
        <source>The file ends before the end it was written with; what lies before the cut is read.</source>
        <translation>Die Datei endet vor dem Ende, mit dem sie geschrieben wurde; gelesen wird, was vor dem Schnitt liegt.</translation>
    </message>
    <message>
        <source>It holds no dataset 'time': it is no recording.</source>
        <translation>Sie enthält keinen Datensatz 'time': Sie ist keine Aufzeichnung.</translation>
    </message>
    <message>
        <source>It holds none of the datasets %1.</source>
        <translation>Sie enthält keinen der Datensätze %1.</translation>
    </message>
    <message>
        <source>The dataset '%1' holds %2 samples and 'time' %3; the trace has %4.</source>
        <translation>Der Datensatz '%1' enthält %2 Messwerte und 'time' %3; die Kurve hat %4.</translation>
    </message>
</context>
<context>
    <name>Remote_rows</name>
    <message>
        <source>The password of %1 could not be kept (%2); it lasts until the program ends.</source>
        <translation>Das Passwort von %1 konnte nicht aufbewahrt werden (%2); es gilt nur, bis das Programm endet.</translation>
    </message>
    <message>
        <source>Record Remote &amp;Units Here</source>
        <translation>Entfernte &amp;Geräte hier aufzeichnen</translation>
    </message>
    <message>
        <source>Units reached through a broker are recorded by their node; switched on, this viewer records them as well</source>
        <translation>Über einen Broker erreichte Geräte zeichnet ihr Knoten auf; eingeschaltet zeichnet auch dieser Viewer sie auf</translation>
    </message>
    <message>
        <source>The broker lets this login only watch %1: it may not command the unit. Log in as an operator to set it up or start and stop it.</source>
        <translation>Der Broker lässt diese Anmeldung %1 nur beobachten: Sie darf dem Gerät keine Befehle geben. Melden Sie sich als Operator an, um es einzurichten oder zu starten und zu stoppen.</translation>
    </message>
    <message>
        <source>Broker Login</source>
        <translation>Broker-Anmeldung</translation>
    </message>
    <message>
        <source>%1: the node %2 did not carry out the command: %3</source>
        <translation>%1: Der Knoten %2 hat den Befehl nicht ausgeführt: %3</translation>
    </message>
    <message>
        <source>Command Refused</source>
        <translation>Befehl abgelehnt</translation>
    </message>
</context>
<context>
    <name>Remote_unit_link</name>
    <message>
        <source>the node did not answer</source>
        <translation>der Knoten hat nicht geantwortet</translation>
    </message>
    <message>
        <source>the broker does not let this login command the unit</source>
        <translation>der Broker lässt diese Anmeldung das Gerät nicht steuern</translation>
    </message>
    <message>
        <source>the node is not listening</source>
        <translation>der Knoten hört nicht zu</translation>
    </message>
    <message>
        <source>%1 is not one of the node's commands</source>
        <translation>%1 ist kein Befehl des Knotens</translation>
    </message>
    <message>
        <source>the broker is unreachable</source>
        <translation>der Broker ist nicht erreichbar</translation>
    </message>
    <message>
        <source>the node's reply is not one</source>
        <translation>die Antwort des Knotens ist keine</translation>
    </message>
</context>
<context>
    <name>Row_dialogs</name>
    <message>
        <source>Connection Error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Zuerst mit dem KORVEX verbinden</translation>
    </message>
    <message>
        <source>Acquiring</source>
        <translation>Erfassung läuft</translation>
    </message>
    <message>
        <source>KORVEX is acquiring data</source>
        <translation>Der KORVEX erfasst gerade Daten</translation>
    </message>
</context>
<context>
    <name>Row_face</name>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinde...</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>Verbinde erneut</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Data Log</source>
        <translation>Datenlogger</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>Oszilloskop</translation>
    </message>
    <message>
        <source>STOP ACQ</source>
        <translation>ERFASSUNG STOPP</translation>
    </message>
    <message>
        <source>Acquire</source>
        <translation>Erfassen</translation>
    </message>
</context>
<context>
    <name>Sd_card_tab</name>
    <message>
        <source>Unmount</source>
        <translation>Aushängen</translation>
    </message>
    <message>
        <source>Mounted</source>
        <translation>Eingehängt</translation>
    </message>
    <message>
        <source>Mount</source>
        <translation>Einhängen</translation>
    </message>
    <message>
        <source>Not Mounted</source>
        <translation>Nicht eingehängt</translation>
    </message>
    <message>
        <source>The card holds more files than can be listed: only the first %1 are shown.</source>
        <translation>Die Karte enthält mehr Dateien, als aufgelistet werden können: nur die ersten %1 werden gezeigt.</translation>
    </message>
    <message>
        <source>The file list could not be read completely from the unit: files may be missing. Press Update to read it again.</source>
        <translation>Die Dateiliste konnte nicht vollständig vom Gerät gelesen werden: Dateien können fehlen. Mit „Aktualisieren“ erneut lesen.</translation>
    </message>
    <message>
        <source>Delete %1 from the SD-Card?</source>
        <translation>%1 von der SD-Karte löschen?</translation>
    </message>
    <message>
        <source>Reading %1 from the SD-Card was interrupted: the link to the unit was lost. Nothing was saved.</source>
        <translation>Das Lesen von %1 von der SD-Karte wurde unterbrochen: die Verbindung zum Gerät ging verloren. Nichts wurde gespeichert.</translation>
    </message>
    <message>
        <source>Reading %1 from the SD-Card failed. Nothing was saved.</source>
        <translation>Das Lesen von %1 von der SD-Karte ist fehlgeschlagen. Nichts wurde gespeichert.</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Text File (*.txt);; All (*.*)</source>
        <translation>Textdatei (*.txt);; Alle (*.*)</translation>
    </message>
    <message>
        <source>SD-Card not Mounted</source>
        <translation>SD-Karte nicht eingehängt</translation>
    </message>
</context>
<context>
    <name>Setup_dialog</name>
    <message>
        <source>Setup</source>
        <translation>Einrichten</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>KORVEX Info</source>
        <translation>KORVEX-Angaben</translation>
    </message>
    <message>
        <source>Matched Head:</source>
        <translation>Abgeglichener Kopf:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>KORVEX S.N.:</source>
        <translation>KORVEX-S/N:</translation>
    </message>
    <message>
        <source>KORVEX fw Ver.:</source>
        <translation>KORVEX-Firmware:</translation>
    </message>
    <message>
        <source>DCCT Head Info</source>
        <translation>DCCT-Kopf-Angaben</translation>
    </message>
    <message>
        <source>Head S.N.:</source>
        <translation>Kopf-S/N:</translation>
    </message>
    <message>
        <source>Head is matched:</source>
        <translation>Kopf ist abgeglichen:</translation>
    </message>
    <message>
        <source>KORVEX</source>
        <translation>KORVEX</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>System Date [dd/mm/yyyy]:</source>
        <translation>Systemdatum [tt/mm/jjjj]:</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <translation>dd/MM/yyyy</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>System Time [hh:mm:ss]:</source>
        <translation>Systemzeit [hh:mm:ss]:</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>KORVEX Ethernet</source>
        <translation>KORVEX-Ethernet</translation>
    </message>
    <message>
        <source>IP Add. in use:</source>
        <translation>Aktuelle IP-Adr.:</translation>
    </message>
    <message>
        <source>/ New:</source>
        <translation>/ Neu:</translation>
    </message>
    <message>
        <source>Sub.M. in use:</source>
        <translation>Aktuelle Subnetzm.:</translation>
    </message>
    <message>
        <source>Gatew. in use:</source>
        <translation>Aktuelles Gateway:</translation>
    </message>
    <message>
        <source>MAC Address:</source>
        <translation>MAC-Adresse:</translation>
    </message>
    <message>
        <source>hh:hh:hh:hh:hh:hh</source>
        <translation>hh:hh:hh:hh:hh:hh</translation>
    </message>
    <message>
        <source>Acquisition</source>
        <translation>Erfassung</translation>
    </message>
    <message>
        <source>Operation Mode</source>
        <translation>Betriebsart</translation>
    </message>
    <message>
        <source>Data Logger</source>
        <translation>Datenlogger</translation>
    </message>
    <message>
        <source>Frequency [Hz]:</source>
        <translation>Frequenz [Hz]:</translation>
    </message>
    <message>
        <source>Acquire Head Temperature</source>
        <translation>Kopftemperatur erfassen</translation>
    </message>
    <message>
        <source>Acquire External Temperature</source>
        <translation>Außentemperatur erfassen</translation>
    </message>
    <message>
        <source>Save Data to SD-Card (and mount)</source>
        <translation>Daten auf SD-Karte speichern (und einhängen)</translation>
    </message>
    <message>
        <source>Oscilloscope</source>
        <translation>Oszilloskop</translation>
    </message>
    <message>
        <source>Ts [µs]:</source>
        <translation>Ts [µs]:</translation>
    </message>
    <message>
        <source>Acquire ADC Temperature</source>
        <translation>ADC-Temperatur erfassen</translation>
    </message>
    <message>
        <source>Scaling</source>
        <translation>Skalierung</translation>
    </message>
    <message>
        <source>Ip-Turns:</source>
        <translation>Ip-Windungen:</translation>
    </message>
    <message>
        <source>Read Current</source>
        <translation>Strom lesen</translation>
    </message>
    <message>
        <source>Current Measurements:</source>
        <translation>Strommessung:</translation>
    </message>
    <message>
        <source>Offset Reset</source>
        <translation>Offset zurücksetzen</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>Zero Offset</source>
        <translation>Offset nullen</translation>
    </message>
    <message>
        <source>I/O Alarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>Trigger source</source>
        <translation>Trigger-Quelle</translation>
    </message>
    <message>
        <source>Enable I/O Trigger</source>
        <translation>E/A-Trigger einschalten</translation>
    </message>
    <message>
        <source>Use external trigger</source>
        <translation>Externen Trigger verwenden</translation>
    </message>
    <message>
        <source>Generate output trigger</source>
        <translation>Ausgangs-Trigger erzeugen</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Enable Alarm</source>
        <translation>Alarm einschalten</translation>
    </message>
    <message>
        <source>Upper Limit [A]:</source>
        <translation>Obergrenze [A]:</translation>
    </message>
    <message>
        <source>Lower Limit [A]:</source>
        <translation>Untergrenze [A]:</translation>
    </message>
    <message>
        <source>SD Card</source>
        <translation>SD-Karte</translation>
    </message>
    <message>
        <source>SD Log:</source>
        <translation>SD-Protokoll:</translation>
    </message>
    <message>
        <source>SD Card Status:</source>
        <translation>Status der SD-Karte:</translation>
    </message>
    <message>
        <source>Mount SD</source>
        <translation>SD einhängen</translation>
    </message>
    <message>
        <source>Files in SD</source>
        <translation>Dateien auf der SD</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>KORVEX Calibration Values</source>
        <translation>KORVEX-Kalibrierwerte</translation>
    </message>
    <message>
        <source>Enable Calibration Parameters</source>
        <translation>Kalibrierparameter einschalten</translation>
    </message>
    <message>
        <source>Gain Positive:</source>
        <translation>Verstärkung positiv:</translation>
    </message>
    <message>
        <source>Gain Negative:</source>
        <translation>Verstärkung negativ:</translation>
    </message>
    <message>
        <source>Current Reference Positive[A]:</source>
        <translation>Strom-Referenz positiv [A]:</translation>
    </message>
    <message>
        <source>Set Pos</source>
        <translation>Pos. setzen</translation>
    </message>
    <message>
        <source>Current Reference Negative[A]:</source>
        <translation>Strom-Referenz negativ [A]:</translation>
    </message>
    <message>
        <source>Set Neg</source>
        <translation>Neg. setzen</translation>
    </message>
    <message>
        <source>EEPROM Value</source>
        <translation>EEPROM-Werte</translation>
    </message>
    <message>
        <source>Initialize Eprom with Default Value:</source>
        <translation>EEPROM mit Standardwerten initialisieren:</translation>
    </message>
    <message>
        <source>Init</source>
        <translation>Initialisieren</translation>
    </message>
    <message>
        <source>DCCT Model &amp; Serial Number:</source>
        <translation>DCCT-Modell und Seriennummer:</translation>
    </message>
    <message>
        <source>DCCT is matched?</source>
        <translation>DCCT abgeglichen?</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Force Match</source>
        <translation>Abgleich erzwingen</translation>
    </message>
    <message>
        <source>KORVEX is Matched with DCCT Head:</source>
        <translation>KORVEX ist abgeglichen mit DCCT-Kopf:</translation>
    </message>
    <message>
        <source>KORVEX Serial Number:</source>
        <translation>KORVEX-Seriennummer:</translation>
    </message>
    <message>
        <source>KORVEX S.N. (internal):</source>
        <translation>KORVEX-S/N (intern):</translation>
    </message>
    <message>
        <source>Head S.N. (internal) / Match S.N.:</source>
        <translation>Kopf-S/N (intern) / Abgleich-S/N:</translation>
    </message>
    <message>
        <source>MAC Add. in use:</source>
        <translation>Aktuelle MAC-Adr.:</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>Passwort setzen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Neu lesen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>Passwort zurücksetzen</translation>
    </message>
    <message>
        <source>Some settings were changed but not applied. Close the dialog and drop them?</source>
        <translation>Einige Einstellungen wurden geändert, aber nicht übernommen. Dialog schließen und sie verwerfen?</translation>
    </message>
    <message>
        <source>Unmount SD-CARD?</source>
        <translation>SD-Karte aushängen?</translation>
    </message>
    <message>
        <source>Sampling Time must be multiple of 10 </source>
        <translation>Die Abtastzeit muss ein Vielfaches von 10 sein </translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>System Date</source>
        <translation>Systemdatum</translation>
    </message>
    <message>
        <source>Data Logger at %1 Hz</source>
        <translation>Datenlogger mit %1 Hz</translation>
    </message>
    <message>
        <source>Oscilloscope at Ts %1</source>
        <translation>Oszilloskop mit Ts %1</translation>
    </message>
    <message>
        <source>Upper Limit must be greater than Lower Limit</source>
        <translation>Die Obergrenze muss größer als die Untergrenze sein</translation>
    </message>
    <message>
        <source>Alarm limits</source>
        <translation>Alarmgrenzen</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>Calibration Parameters</source>
        <translation>Kalibrierparameter</translation>
    </message>
    <message>
        <source>Gain Positive</source>
        <translation>Verstärkung positiv</translation>
    </message>
    <message>
        <source>Gain Negative</source>
        <translation>Verstärkung negativ</translation>
    </message>
    <message>
        <source>DCCT Model &amp; Serial Number</source>
        <translation>DCCT-Modell und Seriennummer</translation>
    </message>
    <message>
        <source>KORVEX Serial Number</source>
        <translation>KORVEX-Seriennummer</translation>
    </message>
    <message>
        <source>Matched Head</source>
        <translation>Abgeglichener Kopf</translation>
    </message>
    <message>
        <source>New network settings</source>
        <translation>Neue Netzwerkeinstellungen</translation>
    </message>
    <message>
        <source>New MAC address</source>
        <translation>Neue MAC-Adresse</translation>
    </message>
    <message>
        <source>Ip-Turns</source>
        <translation>Ip-Windungen</translation>
    </message>
    <message>
        <source>This will Initialize the EEPROM. %1 The actual calibration values will be overridden. %1 Proceed?</source>
        <translation>Damit wird das EEPROM initialisiert. %1 Die aktuellen Kalibrierwerte werden überschrieben. %1 Fortfahren?</translation>
    </message>
</context>
<context>
    <name>Setup_readback</name>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>Spectrum_window</name>
    <message>
        <source>Spectrum of %1</source>
        <translation>Spektrum von %1</translation>
    </message>
    <message>
        <source>%1, %2 samples at %3 Hz, %4</source>
        <translation>%1, %2 Messwerte bei %3 Hz, %4</translation>
    </message>
    <message>
        <source>Frequency [Hz]</source>
        <translation>Frequenz [Hz]</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>Fenster:</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>CSV speichern...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Bild speichern...</translation>
    </message>
    <message>
        <source>Click the spectrum to read it (nearest bin; bins %1 Hz apart)</source>
        <translation>Zum Ablesen ins Spektrum klicken (nächster Frequenzpunkt; Abstand %1 Hz)</translation>
    </message>
    <message>
        <source>%1 Hz: %2 (bins %3 Hz apart)</source>
        <translation>%1 Hz: %2 (Frequenzpunkte %3 Hz auseinander)</translation>
    </message>
    <message>
        <source>Save Spectrum</source>
        <translation>Spektrum speichern</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>CSV-Datei (*.csv);; Alle (*.*)</translation>
    </message>
    <message>
        <source>PNG Image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>PDF File (*.pdf)</source>
        <translation>PDF-Datei (*.pdf)</translation>
    </message>
    <message>
        <source>Computing the spectrum...</source>
        <translation>Das Spektrum wird berechnet...</translation>
    </message>
    <message>
        <source>The range holds too few samples of %1 for a spectrum.</source>
        <translation>Der Bereich enthält zu wenige Messwerte von %1 für ein Spektrum.</translation>
    </message>
    <message>
        <source>%1, the first %2 of %3 samples at %4 Hz, %5</source>
        <translation>%1, die ersten %2 von %3 Messwerten bei %4 Hz, %5</translation>
    </message>
</context>
<context>
    <name>Tool_trust</name>
    <message>
        <source>%1 %2 cannot be looked at (%3)</source>
        <translation>%1 %2 kann nicht geprüft werden (%3)</translation>
    </message>
    <message>
        <source>%1 %2 belongs to another user</source>
        <translation>%1 %2 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>%1 %2 may be changed by other users</source>
        <translation>%1 %2 kann von anderen Benutzern verändert werden</translation>
    </message>
    <message>
        <source>the tool</source>
        <translation>das Programm</translation>
    </message>
    <message>
        <source>its folder</source>
        <translation>sein Ordner</translation>
    </message>
</context>
<context>
    <name>Trace_look</name>
    <message>
        <source>Trace Colour</source>
        <translation>Kurvenfarbe</translation>
    </message>
    <message>
        <source>Trace Colour...</source>
        <translation>Kurvenfarbe...</translation>
    </message>
    <message>
        <source>Show Trace</source>
        <translation>Kurve zeigen</translation>
    </message>
    <message>
        <source>Hide Trace</source>
        <translation>Kurve ausblenden</translation>
    </message>
</context>
<context>
    <name>Updates</name>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Error calling maintenancetool </source>
        <translation>Fehler beim Aufruf des Wartungsprogramms </translation>
    </message>
    <message>
        <source>No updates available.</source>
        <translation>Keine Aktualisierungen verfügbar.</translation>
    </message>
    <message>
        <source>There are updates, would you like to upgrade (the application will be closed)?</source>
        <translation>Es gibt Aktualisierungen. Jetzt aktualisieren (das Programm wird beendet)?</translation>
    </message>
    <message>
        <source>Halvorn repository</source>
        <translation>Halvorn-Repository</translation>
    </message>
    <message>
        <source>The process failed to start. Either the invoked program is missing, or you may have insufficient permissions to invoke the program.</source>
        <translation>Der Prozess konnte nicht gestartet werden. Entweder fehlt das aufgerufene Programm, oder Ihnen fehlen die Rechte, es aufzurufen.</translation>
    </message>
    <message>
        <source>The process crashed some time after starting successfully.</source>
        <translation>Der Prozess ist einige Zeit nach erfolgreichem Start abgestürzt.</translation>
    </message>
    <message>
        <source>Timeout.</source>
        <translation>Zeitüberschreitung.</translation>
    </message>
    <message>
        <source>An error occurred when attempting to read from the process. For example, the process may not be running.</source>
        <translation>Beim Lesen vom Prozess ist ein Fehler aufgetreten. Vielleicht läuft der Prozess zum Beispiel nicht.</translation>
    </message>
    <message>
        <source>An error occurred when attempting to write to the process. For example, the process may not be running, or it may have closed its input channel.</source>
        <translation>Beim Schreiben an den Prozess ist ein Fehler aufgetreten. Vielleicht läuft der Prozess zum Beispiel nicht, oder er hat seinen Eingabekanal geschlossen.</translation>
    </message>
    <message>
        <source>Unknown error, code error %1</source>
        <translation>Unbekannter Fehler, Fehlercode %1</translation>
    </message>
    <message>
        <source>Cannot start maintancetool %1, please reinstall the application with ONLINE or OFFLINE installer from %2 and if the issue persists contact the support.</source>
        <translation>Das Wartungsprogramm %1 kann nicht gestartet werden. Bitte installieren Sie die Anwendung mit dem ONLINE- oder OFFLINE-Installationsprogramm aus dem %2 neu und wenden Sie sich an den Support, falls das Problem bleibt.</translation>
    </message>
    <message>
        <source>The maintancetool is installed properly but an error occurs, check if you have access permission and if %1 is reachable (i.e. firewall or proxy is blocking it) and try again later; if the issue persists contact the support.</source>
        <translation>Das Wartungsprogramm ist richtig installiert, aber es tritt ein Fehler auf. Prüfen Sie, ob Sie Zugriffsrechte haben und ob %1 erreichbar ist (blockiert etwa eine Firewall oder ein Proxy?), und versuchen Sie es später erneut; falls das Problem bleibt, wenden Sie sich an den Support.</translation>
    </message>
    <message>
        <source>The maintenance tool is not run: %1, so anyone could have put it there. Reinstall the application in a folder of your own.</source>
        <translation>Das Wartungsprogramm wird nicht ausgeführt: %1, also könnte es jeder dort abgelegt haben. Installieren Sie die Anwendung in einem eigenen Ordner neu.</translation>
    </message>
    <message>
        <source>The update page %1 is not opened: only https: addresses are.</source>
        <translation>Die Update-Seite %1 wird nicht geöffnet: Nur https:-Adressen werden geöffnet.</translation>
    </message>
</context>
</TS>
