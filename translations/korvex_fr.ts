<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>&lt;p&gt;Operating software for KORVEX DCCT readout units: connection, configuration, live current and temperature traces, SD-card transfer.&lt;br&gt;Copyright &amp;copy; &amp;lt;date&amp;gt; Halvorn Instruments Ltd.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Logiciel d’exploitation des unités de lecture DCCT KORVEX : connexion, configuration, courbes en direct du courant et des températures, transfert depuis la carte SD.&lt;br&gt;Copyright &amp;copy; &amp;lt;date&amp;gt; Halvorn Instruments Ltd.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&amp;lt;name&amp;gt; is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version. It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for more details.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&amp;lt;name&amp;gt; est un logiciel libre : vous pouvez le redistribuer et/ou le modifier selon les termes de la GNU General Public License telle que publiée par la Free Software Foundation, soit la version 3 de la licence, soit (à votre choix) toute version ultérieure. Il est distribué dans l’espoir qu’il sera utile, mais SANS AUCUNE GARANTIE, sans même la garantie implicite de QUALITÉ MARCHANDE ou d’ADÉQUATION À UN USAGE PARTICULIER. Consultez la GNU General Public License pour plus de détails.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Third-party libraries:&lt;br&gt;Qt &amp;lt;qt-version&amp;gt; &amp;ndash; The Qt Company Ltd. and other contributors, under the GNU Lesser General Public License version 3 (LGPL-3.0)&lt;br&gt;QCustomPlot &amp;lt;qcp-version&amp;gt; &amp;ndash; Emanuel Eichhammer, under the GNU General Public License version 3 or later (GPL-3.0-or-later)&lt;/p&gt;</source>
        <translation>&lt;p&gt;Bibliothèques tierces :&lt;br&gt;Qt &amp;lt;qt-version&amp;gt; &amp;ndash; The Qt Company Ltd. et d’autres contributeurs, sous la GNU Lesser General Public License version 3 (LGPL-3.0)&lt;br&gt;QCustomPlot &amp;lt;qcp-version&amp;gt; &amp;ndash; Emanuel Eichhammer, sous la GNU General Public License version 3 ou ultérieure (GPL-3.0-or-later)&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Acquisition_control</name>
    <message>
        <source>Connection Error</source>
        <translation>Erreur de connexion</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Connectez-vous d’abord au KORVEX</translation>
    </message>
    <message>
        <source>Acquisition Error</source>
        <translation>Erreur d’acquisition</translation>
    </message>
    <message>
        <source>Critical Error</source>
        <translation>Erreur critique</translation>
    </message>
    <message>
        <source>None of KORVEX have Trigger output (i.e. is a Master)</source>
        <translation>Aucun KORVEX n’a de sortie de déclenchement (c.-à-d. n’est maître)</translation>
    </message>
    <message>
        <source>STOP ALL</source>
        <translation>TOUT ARRÊTER</translation>
    </message>
    <message>
        <source>Acquire All</source>
        <translation>Tout acquérir</translation>
    </message>
</context>
<context>
    <name>Broker_unit_picker</name>
    <message>
        <source>node offline</source>
        <translation>nœud hors ligne</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connexion</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>perdu</translation>
    </message>
    <message>
        <source>reconnecting</source>
        <translation>reconnexion</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Units at %1</source>
        <translation>Appareils sur %1</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Nœud</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>Model / head</source>
        <translation>Modèle / tête</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Liaison</translation>
    </message>
    <message>
        <source>Acquiring</source>
        <translation>Acquisition en cours</translation>
    </message>
    <message>
        <source>Units the broker's nodes announce</source>
        <translation>Appareils annoncés par les nœuds du broker</translation>
    </message>
    <message>
        <source>Asking the broker at %1 for its units...</source>
        <translation>Demande de ses appareils au broker %1...</translation>
    </message>
    <message>
        <source>Cannot list the units at %1: %2</source>
        <translation>Impossible de lister les appareils sur %1 : %2</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>The broker at %1 answers; no node there announces a unit yet.</source>
        <translation>Le broker %1 répond ; aucun nœud n’y annonce encore d’appareil.</translation>
    </message>
    <message numerus="yes">
        <source>%n unit(s) announced at %1.</source>
        <translation><numerusform>%n appareil annoncé sur %1.</numerusform><numerusform>%n appareils annoncés sur %1.</numerusform></translation>
    </message>
</context>
<context>
    <name>ChangeLog</name>
    <message>
        <source>Changelog</source>
        <translation>Historique des versions</translation>
    </message>
</context>
<context>
    <name>Connection_code</name>
    <message>
        <source>Open Error</source>
        <translation>Erreur d’ouverture</translation>
    </message>
    <message>
        <source>Connection Timeout</source>
        <translation>Délai de connexion dépassé</translation>
    </message>
    <message>
        <source>Permission Error</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>KORVEX is not responding. Is it a KORVEX?</source>
        <translation>Le KORVEX ne répond pas. Est-ce bien un KORVEX ?</translation>
    </message>
    <message>
        <source>Host Not Found</source>
        <translation>Hôte introuvable</translation>
    </message>
    <message>
        <source>Connection Refused</source>
        <translation>Connexion refusée</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>Erreur réseau</translation>
    </message>
    <message>
        <source>The node is offline</source>
        <translation>Le nœud est hors ligne</translation>
    </message>
    <message>
        <source>The broker is unreachable</source>
        <translation>Le broker est injoignable</translation>
    </message>
    <message>
        <source>The broker refused the login</source>
        <translation>Le broker a refusé la connexion</translation>
    </message>
</context>
<context>
    <name>Device_table</name>
    <message>
        <source>Add New</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Erreur de connexion</translation>
    </message>
    <message>
        <source>%1 is already used by row %2 (%3)</source>
        <translation>%1 est déjà utilisé par la ligne %2 (%3)</translation>
    </message>
    <message>
        <source>Remove row</source>
        <translation>Supprimer la ligne</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Configurer</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Acquire</source>
        <translation>Acquérir</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Moniteur</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Acquire All</source>
        <translation>Tout acquérir</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Connexion perdue</translation>
    </message>
    <message>
        <source>Critical Error</source>
        <translation>Erreur critique</translation>
    </message>
    <message>
        <source>The table holds at most %1 units; remove a row first.</source>
        <translation>Le tableau contient au plus %1 appareils ; supprimez d’abord une ligne.</translation>
    </message>
    <message>
        <source>These units could not be connected at start:
%1</source>
        <translation>Ces appareils n’ont pas pu être connectés au démarrage :
%1</translation>
    </message>
    <message>
        <source>This row reaches its unit through a broker; remove it and add the unit as a new row.</source>
        <translation>Cette ligne atteint son appareil par un broker ; supprimez-la et ajoutez l’appareil comme nouvelle ligne.</translation>
    </message>
    <message>
        <source>This row reaches its unit directly; remove it and add the unit reached through a broker as a new row.</source>
        <translation>Cette ligne atteint son appareil directement ; supprimez-la et ajoutez l’appareil atteint par un broker comme nouvelle ligne.</translation>
    </message>
</context>
<context>
    <name>Dialog_password</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>Enter Password:</source>
        <translation>Saisir le mot de passe :</translation>
    </message>
</context>
<context>
    <name>Dialog_status</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Erreurs</translation>
    </message>
    <message>
        <source>SD-Card Mount Error</source>
        <translation>Carte SD : erreur de montage</translation>
    </message>
    <message>
        <source>SD-Card  Error</source>
        <translation>Carte SD : erreur</translation>
    </message>
    <message>
        <source>SD-Card  Full</source>
        <translation>Carte SD pleine</translation>
    </message>
    <message>
        <source>Buffer OverFlow</source>
        <translation>Débordement du tampon</translation>
    </message>
    <message>
        <source>DCCT-Head Fault</source>
        <translation>Défaut de la tête DCCT</translation>
    </message>
    <message>
        <source>DCCT Not Matched</source>
        <translation>DCCT non apparié</translation>
    </message>
    <message>
        <source>KORVEX Not Ready</source>
        <translation>KORVEX pas prêt</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Over Limit Alarm</source>
        <translation>Alarme : au-dessus de la limite</translation>
    </message>
    <message>
        <source>Under Limit Alarm</source>
        <translation>Alarme : en dessous de la limite</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Connectez-vous d’abord au KORVEX</translation>
    </message>
</context>
<context>
    <name>Event_log</name>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 n’est pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>Event_log_dock</name>
    <message>
        <source>Event Log</source>
        <translation>Journal des événements</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Journal des événements</translation>
    </message>
    <message>
        <source>Every message of this session with its time and unit, oldest first</source>
        <translation>Chaque message de cette session avec son heure et son appareil, le plus ancien d’abord</translation>
    </message>
    <message>
        <source>Saved in %1</source>
        <translation>Enregistré dans %1</translation>
    </message>
    <message>
        <source>The event log cannot be saved: %1</source>
        <translation>Le journal des événements ne peut pas être enregistré : %1</translation>
    </message>
</context>
<context>
    <name>Event_sources</name>
    <message>
        <source>Link lost: %1</source>
        <translation>Liaison perdue : %1</translation>
    </message>
    <message>
        <source>Link lost</source>
        <translation>Liaison perdue</translation>
    </message>
    <message>
        <source>Link restored</source>
        <translation>Liaison rétablie</translation>
    </message>
    <message>
        <source>Recording started: %1</source>
        <translation>Enregistrement commencé : %1</translation>
    </message>
    <message>
        <source>Recording ended: %1</source>
        <translation>Enregistrement terminé : %1</translation>
    </message>
</context>
<context>
    <name>Keychain_store</name>
    <message>
        <source>no secret store</source>
        <translation>aucun trousseau</translation>
    </message>
    <message>
        <source>the secret store did not answer</source>
        <translation>le trousseau n’a pas répondu</translation>
    </message>
</context>
<context>
    <name>Link_reconnection</name>
    <message>
        <source>Critical Error</source>
        <translation>Erreur critique</translation>
    </message>
    <message>
        <source>%1: link restored</source>
        <translation>%1 : liaison rétablie</translation>
    </message>
    <message>
        <source>%1: no longer reconnecting</source>
        <translation>%1 : plus de tentative de reconnexion</translation>
    </message>
    <message>
        <source>%1: link lost at %2</source>
        <translation>%1 : liaison perdue à %2</translation>
    </message>
    <message>
        <source>, reconnecting</source>
        <translation>, reconnexion</translation>
    </message>
    <message>
        <source>, reconnecting (attempt %1)</source>
        <translation>, reconnexion (tentative %1)</translation>
    </message>
    <message>
        <source>, next attempt in %1 s (attempt %2)</source>
        <translation>, prochaine tentative dans %1 s (tentative %2)</translation>
    </message>
</context>
<context>
    <name>Live_plot</name>
    <message>
        <source>Time [hh:mm:ss]</source>
        <translation>Heure [hh:mm:ss]</translation>
    </message>
    <message>
        <source>Current [A]</source>
        <translation>Courant [A]</translation>
    </message>
    <message>
        <source>Temperature °C</source>
        <translation>Température °C</translation>
    </message>
    <message>
        <source>Readings outside the current axis: %1 (Autoscale Current in the plot's menu)</source>
        <translation>Mesures hors de l’axe du courant : %1 (Échelle auto du courant dans le menu du graphique)</translation>
    </message>
    <message>
        <source>Each trace keeps its newest %1 points; older points are dropped from the plot</source>
        <translation>Chaque courbe garde ses %1 points les plus récents ; les plus anciens quittent le graphique</translation>
    </message>
    <message>
        <source>%1: the plot fell behind and dropped %2 samples; the recording keeps every sample</source>
        <translation>%1 : le graphique a pris du retard et a omis %2 échantillons ; l’enregistrement garde chaque échantillon</translation>
    </message>
</context>
<context>
    <name>Login_file</name>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 n’est pas un dossier</translation>
    </message>
    <message>
        <source>others may open %1</source>
        <translation>d’autres peuvent ouvrir %1</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>others may read %1</source>
        <translation>d’autres peuvent lire %1</translation>
    </message>
    <message>
        <source>%1 is too large</source>
        <translation>%1 est trop grand</translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 est endommagé</translation>
    </message>
    <message>
        <source>cannot make %1</source>
        <translation>impossible de créer %1</translation>
    </message>
</context>
<context>
    <name>Loss_questions</name>
    <message numerus="yes">
        <source>%n unit(s) acquiring:</source>
        <translation><numerusform>%n appareil en acquisition :</numerusform><numerusform>%n appareils en acquisition :</numerusform></translation>
    </message>
    <message>
        <source>Quitting stops their acquisitions, and their recordings end.</source>
        <translation>Quitter arrête leurs acquisitions, et leurs enregistrements se terminent.</translation>
    </message>
    <message>
        <source>Quit KORVEX Viewer</source>
        <translation>Quitter KORVEX Viewer</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>%1 is connected and acquiring.

Removing its row ends the link and the recording; the unit goes on acquiring.</source>
        <translation>%1 est connecté et en acquisition.

Supprimer sa ligne met fin à la liaison et à l’enregistrement ; l’appareil continue son acquisition.</translation>
    </message>
    <message>
        <source>%1 is connected.

Removing its row ends the link.</source>
        <translation>%1 est connecté.

Supprimer sa ligne met fin à la liaison.</translation>
    </message>
    <message>
        <source>Remove Unit</source>
        <translation>Supprimer l’appareil</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Supprimer</translation>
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
        <translation>Enregistreur</translation>
    </message>
    <message>
        <source>IP / COM</source>
        <translation>IP / COM</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Configurer</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Acquisition</source>
        <translation>Acquisition</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Moniteur</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&amp;KORVEX-Viewer</source>
        <translation>&amp;KORVEX-Viewer</translation>
    </message>
    <message>
        <source>&amp;Units</source>
        <translation>&amp;Appareils</translation>
    </message>
    <message>
        <source>&amp;Connect Units at Start</source>
        <translation>&amp;Connecter les appareils au démarrage</translation>
    </message>
    <message>
        <source>Connect the units of the table when the viewer starts</source>
        <translation>Connecter les appareils du tableau au démarrage du programme</translation>
    </message>
    <message>
        <source>&amp;Reconnect Lost Links</source>
        <translation>&amp;Rétablir les liaisons perdues</translation>
    </message>
    <message>
        <source>Try again to reach a unit whose link was lost</source>
        <translation>Essayer à nouveau de joindre un appareil dont la liaison a été perdue</translation>
    </message>
    <message>
        <source>&amp;Open Recording...</source>
        <translation>&amp;Ouvrir un enregistrement...</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Close Recordings</source>
        <translation>&amp;Fermer les enregistrements</translation>
    </message>
    <message>
        <source>Check for &amp;Updates...</source>
        <translation>Rechercher des &amp;mises à jour...</translation>
    </message>
    <message>
        <source>&amp;Website Updates</source>
        <translation>Mises à jour sur le &amp;Web</translation>
    </message>
    <message>
        <source>&amp;Automatic Updates Enabled</source>
        <translation>Mises à jour &amp;automatiques activées</translation>
    </message>
    <message>
        <source>C&amp;hangelog</source>
        <translation>&amp;Historique des versions</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>One row per unit: address, connection, setup, model, name, status, acquisition, monitor and removal; the last row adds a unit</source>
        <translation>Une ligne par appareil : adresse, connexion, configuration, modèle, nom, état, acquisition, moniteur et suppression ; la dernière ligne ajoute un appareil</translation>
    </message>
    <message>
        <source>Live plot</source>
        <translation>Graphique en direct</translation>
    </message>
    <message>
        <source>Current and temperatures of the units over time, and the recordings opened</source>
        <translation>Courant et températures des appareils dans le temps, et les enregistrements ouverts</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>Affic&amp;hage</translation>
    </message>
    <message>
        <source>&amp;Event Log</source>
        <translation>&amp;Journal des événements</translation>
    </message>
    <message>
        <source>Not allow in multiple acquisition in progress</source>
        <translation>Interdit pendant une acquisition multiple en cours</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Connexion perdue</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>KORVEX Viewer was installed from the system's packages: its updates come with the system's package manager.</source>
        <translation>KORVEX Viewer a été installé depuis les paquets du système : ses mises à jour viennent avec le gestionnaire de paquets du système.</translation>
    </message>
    <message>
        <source>The settings cannot be saved in %1. Changes last only until the program ends.</source>
        <translation>Les réglages ne peuvent pas être enregistrés dans %1. Les modifications ne durent que jusqu’à la fin du programme.</translation>
    </message>
    <message>
        <source>the name must end in .png or .pdf</source>
        <translation>le nom doit se terminer par .png ou .pdf</translation>
    </message>
    <message>
        <source>the plot could not be drawn</source>
        <translation>le graphique n’a pas pu être dessiné</translation>
    </message>
    <message>
        <source>Hann</source>
        <translation>Hann</translation>
    </message>
    <message>
        <source>Flat top</source>
        <translation>Flat top</translation>
    </message>
    <message>
        <source>Rectangular</source>
        <translation>Rectangulaire</translation>
    </message>
</context>
<context>
    <name>Measure_panel</name>
    <message>
        <source>Trace</source>
        <translation>Courbe</translation>
    </message>
    <message>
        <source>A (nearest sample)</source>
        <translation>A (échantillon le plus proche)</translation>
    </message>
    <message>
        <source>Time A</source>
        <translation>Temps A</translation>
    </message>
    <message>
        <source>B (nearest sample)</source>
        <translation>B (échantillon le plus proche)</translation>
    </message>
    <message>
        <source>Time B</source>
        <translation>Temps B</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Moyenne</translation>
    </message>
    <message>
        <source>RMS</source>
        <translation>Valeur efficace</translation>
    </message>
    <message>
        <source>Std dev</source>
        <translation>Écart type</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Time of min</source>
        <translation>Temps du min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Time of max</source>
        <translation>Temps du max</translation>
    </message>
    <message>
        <source>Peak-to-peak</source>
        <translation>Crête à crête</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>Enregistrer en CSV...</translation>
    </message>
    <message>
        <source>Δt = %1 s    1/Δt = %2 Hz</source>
        <translation>Δt = %1 s    1/Δt = %2 Hz</translation>
    </message>
    <message>
        <source>Between the cursors</source>
        <translation>Entre les curseurs</translation>
    </message>
    <message>
        <source>Visible time range</source>
        <translation>Plage de temps visible</translation>
    </message>
    <message>
        <source>Save Statistics</source>
        <translation>Enregistrer les statistiques</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>Fichier CSV (*.csv);; Tous (*.*)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>Le fichier %1 n’a pas pu être écrit : %2</translation>
    </message>
</context>
<context>
    <name>Measure_tools</name>
    <message>
        <source>Time Cursors</source>
        <translation>Curseurs de temps</translation>
    </message>
    <message>
        <source>Range Statistics</source>
        <translation>Statistiques de la plage</translation>
    </message>
    <message>
        <source>Spectrum...</source>
        <translation>Spectre...</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spectre</translation>
    </message>
    <message>
        <source>There is no trace to take a spectrum of.</source>
        <translation>Il n’y a aucune courbe dont calculer le spectre.</translation>
    </message>
    <message>
        <source>the visible time range</source>
        <translation>la plage de temps visible</translation>
    </message>
    <message>
        <source>between the cursors</source>
        <translation>entre les curseurs</translation>
    </message>
    <message>
        <source>The range holds too few samples of %1 for a spectrum.</source>
        <translation>La plage contient trop peu d’échantillons de %1 pour un spectre.</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>Current [A]:</source>
        <translation>Courant [A] :</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Head T. [°C]:</source>
        <translation>T. tête [°C] :</translation>
    </message>
    <message>
        <source>Ext T. [°C]:</source>
        <translation>T. ext. [°C] :</translation>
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
        <translation>Adresse IP :</translation>
    </message>
    <message>
        <source>Serial - USB</source>
        <translation>Série - USB</translation>
    </message>
    <message>
        <source>Serial port:</source>
        <translation>Port série :</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Description :</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>Broker</source>
        <translation>Broker</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse :</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port :</translation>
    </message>
    <message>
        <source>TLS, CA file:</source>
        <translation>TLS, fichier CA :</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Nom d’utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Choose the CA file</source>
        <translation>Choisir le fichier CA</translation>
    </message>
    <message>
        <source>Give the broker's address.</source>
        <translation>Indiquez l’adresse du broker.</translation>
    </message>
    <message>
        <source>"%1" is not a host name or an IP address.</source>
        <translation>« %1 » n’est ni un nom d’hôte ni une adresse IP.</translation>
    </message>
    <message>
        <source>The port is a whole number from 1 to 65535.</source>
        <translation>Le port est un nombre entier de 1 à 65535.</translation>
    </message>
    <message>
        <source>Choose the CA file for TLS.</source>
        <translation>Choisissez le fichier CA pour TLS.</translation>
    </message>
    <message>
        <source>The CA file %1 is not a file this program can read.</source>
        <translation>Le fichier CA %1 n’est pas un fichier que ce programme peut lire.</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>Fichier CA</translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt);;All files (*)</source>
        <translation>Certificats (*.pem *.crt);;Tous les fichiers (*)</translation>
    </message>
</context>
<context>
    <name>Plot_interaction</name>
    <message>
        <source>Move to top left</source>
        <translation>En haut à gauche</translation>
    </message>
    <message>
        <source>Move to top center</source>
        <translation>En haut au centre</translation>
    </message>
    <message>
        <source>Move to top right</source>
        <translation>En haut à droite</translation>
    </message>
    <message>
        <source>Move to bottom right</source>
        <translation>En bas à droite</translation>
    </message>
    <message>
        <source>Move to bottom left</source>
        <translation>En bas à gauche</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Click a trace first to select it</source>
        <translation>Cliquez d’abord sur une courbe pour la sélectionner</translation>
    </message>
    <message>
        <source>Points/Line</source>
        <translation>Points/Ligne</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>Enregistrer dans un fichier</translation>
    </message>
    <message>
        <source>Autoscale Current</source>
        <translation>Échelle auto du courant</translation>
    </message>
    <message>
        <source>Autoscale Temperature</source>
        <translation>Échelle auto de la température</translation>
    </message>
    <message>
        <source>Autoscale Time</source>
        <translation>Échelle auto du temps</translation>
    </message>
    <message>
        <source>Current Axis Follows Readings</source>
        <translation>L’axe du courant suit les mesures</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Enregistrer l’image...</translation>
    </message>
    <message>
        <source>Save Data...</source>
        <translation>Enregistrer les données...</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Graphs must be of the same length</source>
        <translation>Les courbes doivent avoir la même longueur</translation>
    </message>
    <message>
        <source>Save Graph</source>
        <translation>Enregistrer la courbe</translation>
    </message>
    <message>
        <source>Text File (*.txt);; All (*.*)</source>
        <translation>Fichier texte (*.txt);; Tous (*.*)</translation>
    </message>
    <message>
        <source>PNG Image (*.png)</source>
        <translation>Image PNG (*.png)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Enregistrer l’image</translation>
    </message>
    <message>
        <source>PDF File (*.pdf)</source>
        <translation>Fichier PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>Enregistrer les données</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>Fichier CSV (*.csv);; Tous (*.*)</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>KORVEX Viewer</source>
        <translation>KORVEX Viewer</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>Le fichier %1 n’a pas pu être écrit : %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>N/A</source>
        <translation>n. d.</translation>
    </message>
</context>
<context>
    <name>Quit_guard</name>
    <message>
        <source>Stopping the acquisitions...</source>
        <translation>Arrêt des acquisitions...</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>the folder %1 lies on a file system of the system's own (%2), not one for data; choose another recording folder</source>
        <translation>le dossier %1 se trouve sur un système de fichiers propre au système (%2), non destiné aux données ; choisissez un autre dossier d’enregistrement</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>free space below %1 MB, recording stopped</source>
        <translation>espace libre inférieur à %1 Mo, enregistrement arrêté</translation>
    </message>
    <message>
        <source>the file was removed</source>
        <translation>le fichier a été supprimé</translation>
    </message>
    <message>
        <source>Recording of %1 to %2 stopped: %3</source>
        <translation>Enregistrement de %1 dans %2 arrêté : %3</translation>
    </message>
    <message>
        <source>unit</source>
        <translation>appareil</translation>
    </message>
    <message>
        <source>cannot create the file</source>
        <translation>impossible de créer le fichier</translation>
    </message>
    <message>
        <source>cannot set up the file</source>
        <translation>impossible de préparer le fichier</translation>
    </message>
    <message>
        <source>cannot write the samples</source>
        <translation>impossible d’écrire les échantillons</translation>
    </message>
    <message>
        <source>an incomplete batch</source>
        <translation>un lot incomplet</translation>
    </message>
    <message>
        <source>cannot write the file</source>
        <translation>impossible d’écrire le fichier</translation>
    </message>
    <message>
        <source>cannot close the file</source>
        <translation>impossible de fermer le fichier</translation>
    </message>
</context>
<context>
    <name>Recording_control</name>
    <message>
        <source>&amp;Recording</source>
        <translation>&amp;Enregistrement</translation>
    </message>
    <message>
        <source>&amp;Record Acquisitions</source>
        <translation>Enregist&amp;rer les acquisitions</translation>
    </message>
    <message>
        <source>Open Recording &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier des enregistrements</translation>
    </message>
    <message>
        <source>Recording off</source>
        <translation>Enregistrement désactivé</translation>
    </message>
    <message>
        <source>Recording folder: </source>
        <translation>Dossier des enregistrements : </translation>
    </message>
    <message>
        <source>Recording %1 (%2)</source>
        <translation>Enregistrement %1 (%2)</translation>
    </message>
    <message>
        <source>Recording %1 files (%2)</source>
        <translation>Enregistrement de %1 fichiers (%2)</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Enregistrement</translation>
    </message>
</context>
<context>
    <name>Recording_opener</name>
    <message>
        <source>Open Recording</source>
        <translation>Ouvrir un enregistrement</translation>
    </message>
    <message>
        <source>HDF5 Recording (*.h5 *.hdf5);; All (*.*)</source>
        <translation>Enregistrement HDF5 (*.h5 *.hdf5);; Tous (*.*)</translation>
    </message>
    <message>
        <source>Opening recordings...</source>
        <translation>Ouverture des enregistrements...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Opening %n recording(s)...</source>
        <translation>Ouverture d’enregistrements : %n...</translation>
    </message>
    <message>
        <source>Opening cancelled</source>
        <translation>Ouverture annulée</translation>
    </message>
    <message>
        <source>Opened %n recording(s)</source>
        <translation>Enregistrements ouverts : %n</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation>%1 n’a pas pu être ouvert : %2</translation>
    </message>
    <message>
        <source>%1 was opened as far as it is readable:
%2</source>
        <translation>%1 a été ouvert dans la mesure où il est lisible :
%2</translation>
    </message>
</context>
<context>
    <name>Recording_reader</name>
    <message>
        <source>an unknown place</source>
        <translation>un emplacement inconnu</translation>
    </message>
    <message>
        <source>external files</source>
        <translation>des fichiers externes</translation>
    </message>
    <message>
        <source>other datasets (a virtual dataset)</source>
        <translation>d’autres jeux de données (un jeu de données virtuel)</translation>
    </message>
    <message>
        <source>The dataset '%1' is a link to another file; it is not read.</source>
        <translation>Le jeu de données '%1' est un lien vers un autre fichier ; il n’est pas lu.</translation>
    </message>
    <message>
        <source>The dataset '%1' could not be opened.</source>
        <translation>Le jeu de données '%1' n’a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>The dataset '%1' keeps its samples outside the file, in %2; it is not read.</source>
        <translation>Le jeu de données '%1' garde ses échantillons hors du fichier, dans %2 ; il n’est pas lu.</translation>
    </message>
    <message>
        <source>The dataset '%1' holds no numbers.</source>
        <translation>Le jeu de données '%1' ne contient pas de nombres.</translation>
    </message>
    <message>
        <source>The dataset '%1' is not a list of samples.</source>
        <translation>Le jeu de données '%1' n’est pas une liste d’échantillons.</translation>
    </message>
    <message>
        <source>Only the first %1 of the %2 samples of '%3' are read.</source>
        <translation>Seuls les %1 premiers des %2 échantillons de '%3' sont lus.</translation>
    </message>
    <message>
        <source>The dataset '%1' is stored up to sample %2 of %3; the rest is not in the file.</source>
        <translation>Le jeu de données '%1' est enregistré jusqu’à l’échantillon %2 sur %3 ; le reste n’est pas dans le fichier.</translation>
    </message>
    <message>
        <source>The dataset '%1' is readable up to sample %2 of %3; the rest is damaged.</source>
        <translation>Le jeu de données '%1' est lisible jusqu’à l’échantillon %2 sur %3 ; le reste est endommagé.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Le fichier n’existe pas.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>It is not an HDF5 file.</source>
        <translation>Ce n’est pas un fichier HDF5.</translation>
    </message>
    <message>
        <source>The file is truncated: it ends before the data it lists.</source>
        <translation>Le fichier est tronqué : il se termine avant les données qu’il annonce.</translation>
    </message>
    <message>
        <source>The HDF5 library cannot open it.</source>
        <translation>La bibliothèque HDF5 ne peut pas l’ouvrir.</translation>
    </message>
    <message>
        <source>The HDF5 library cannot open it (%1).</source>
        <translation>La bibliothèque HDF5 ne peut pas l’ouvrir (%1).</translation>
    </message>
    <message>
        <source>The file ends before the end it was written with; what lies before the cut is read.</source>
        <translation>Le fichier se termine avant la fin avec laquelle il a été écrit ; ce qui précède la coupure est lu.</translation>
    </message>
    <message>
        <source>It holds no dataset 'time': it is no recording.</source>
        <translation>Il ne contient pas de jeu de données 'time' : ce n’est pas un enregistrement.</translation>
    </message>
    <message>
        <source>It holds none of the datasets %1.</source>
        <translation>Il ne contient aucun des jeux de données %1.</translation>
    </message>
    <message>
        <source>The dataset '%1' holds %2 samples and 'time' %3; the trace has %4.</source>
        <translation>Le jeu de données '%1' contient %2 échantillons et 'time' %3 ; la courbe en a %4.</translation>
    </message>
</context>
<context>
    <name>Remote_rows</name>
    <message>
        <source>The password of %1 could not be kept (%2); it lasts until the program ends.</source>
        <translation>Le mot de passe de %1 n’a pas pu être conservé (%2) ; il vaut jusqu’à la fin du programme.</translation>
    </message>
    <message>
        <source>Record Remote &amp;Units Here</source>
        <translation>Enregistrer ici les &amp;appareils distants</translation>
    </message>
    <message>
        <source>Units reached through a broker are recorded by their node; switched on, this viewer records them as well</source>
        <translation>Les appareils atteints par un broker sont enregistrés par leur nœud ; activé, ce viewer les enregistre aussi</translation>
    </message>
    <message>
        <source>The broker lets this login only watch %1: it may not command the unit. Log in as an operator to set it up or start and stop it.</source>
        <translation>Le broker ne laisse cette connexion qu’observer %1 : elle ne peut pas commander l’appareil. Connectez-vous en tant qu’opérateur pour le configurer ou le démarrer et l’arrêter.</translation>
    </message>
    <message>
        <source>Broker Login</source>
        <translation>Connexion au broker</translation>
    </message>
    <message>
        <source>%1: the node %2 did not carry out the command: %3</source>
        <translation>%1 : le nœud %2 n’a pas exécuté la commande : %3</translation>
    </message>
    <message>
        <source>Command Refused</source>
        <translation>Commande refusée</translation>
    </message>
</context>
<context>
    <name>Remote_unit_link</name>
    <message>
        <source>the node did not answer</source>
        <translation>le nœud n’a pas répondu</translation>
    </message>
    <message>
        <source>the broker does not let this login command the unit</source>
        <translation>le broker ne permet pas à cette connexion de commander l’appareil</translation>
    </message>
    <message>
        <source>the node is not listening</source>
        <translation>le nœud n’écoute pas</translation>
    </message>
    <message>
        <source>%1 is not one of the node's commands</source>
        <translation>%1 n’est pas une commande du nœud</translation>
    </message>
    <message>
        <source>the broker is unreachable</source>
        <translation>le broker est injoignable</translation>
    </message>
    <message>
        <source>the node's reply is not one</source>
        <translation>la réponse du nœud n’en est pas une</translation>
    </message>
</context>
<context>
    <name>Row_dialogs</name>
    <message>
        <source>Connection Error</source>
        <translation>Erreur de connexion</translation>
    </message>
    <message>
        <source>Connect to KORVEX first</source>
        <translation>Connectez-vous d’abord au KORVEX</translation>
    </message>
    <message>
        <source>Acquiring</source>
        <translation>Acquisition en cours</translation>
    </message>
    <message>
        <source>KORVEX is acquiring data</source>
        <translation>Le KORVEX est en train d’acquérir des données</translation>
    </message>
</context>
<context>
    <name>Row_face</name>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>Reconnexion</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Data Log</source>
        <translation>Enregistreur</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>STOP ACQ</source>
        <translation>ARRÊT ACQ</translation>
    </message>
    <message>
        <source>Acquire</source>
        <translation>Acquérir</translation>
    </message>
</context>
<context>
    <name>Sd_card_tab</name>
    <message>
        <source>Unmount</source>
        <translation>Démonter</translation>
    </message>
    <message>
        <source>Mounted</source>
        <translation>Montée</translation>
    </message>
    <message>
        <source>Mount</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Not Mounted</source>
        <translation>Non montée</translation>
    </message>
    <message>
        <source>The card holds more files than can be listed: only the first %1 are shown.</source>
        <translation>La carte contient plus de fichiers qu’on ne peut en lister : seuls les %1 premiers sont affichés.</translation>
    </message>
    <message>
        <source>The file list could not be read completely from the unit: files may be missing. Press Update to read it again.</source>
        <translation>La liste des fichiers n’a pas pu être lue en entier : des fichiers peuvent manquer. Appuyez sur Mettre à jour pour la relire.</translation>
    </message>
    <message>
        <source>Delete %1 from the SD-Card?</source>
        <translation>Supprimer %1 de la carte SD ?</translation>
    </message>
    <message>
        <source>Reading %1 from the SD-Card was interrupted: the link to the unit was lost. Nothing was saved.</source>
        <translation>La lecture de %1 sur la carte SD a été interrompue : la liaison avec l’appareil a été perdue. Rien n’a été enregistré.</translation>
    </message>
    <message>
        <source>Reading %1 from the SD-Card failed. Nothing was saved.</source>
        <translation>La lecture de %1 sur la carte SD a échoué. Rien n’a été enregistré.</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Enregistrer le fichier</translation>
    </message>
    <message>
        <source>Text File (*.txt);; All (*.*)</source>
        <translation>Fichier texte (*.txt);; Tous (*.*)</translation>
    </message>
    <message>
        <source>SD-Card not Mounted</source>
        <translation>Carte SD non montée</translation>
    </message>
</context>
<context>
    <name>Setup_dialog</name>
    <message>
        <source>Setup</source>
        <translation>Configurer</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>KORVEX Info</source>
        <translation>Infos KORVEX</translation>
    </message>
    <message>
        <source>Matched Head:</source>
        <translation>Tête appariée :</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>KORVEX S.N.:</source>
        <translation>N° de série KORVEX :</translation>
    </message>
    <message>
        <source>KORVEX fw Ver.:</source>
        <translation>Version du micrologiciel KORVEX :</translation>
    </message>
    <message>
        <source>DCCT Head Info</source>
        <translation>Infos tête DCCT</translation>
    </message>
    <message>
        <source>Head S.N.:</source>
        <translation>N° de série de la tête :</translation>
    </message>
    <message>
        <source>Head is matched:</source>
        <translation>La tête est appariée :</translation>
    </message>
    <message>
        <source>KORVEX</source>
        <translation>KORVEX</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>Nom d’utilisateur :</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>System Date [dd/mm/yyyy]:</source>
        <translation>Date système [jj/mm/aaaa] :</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <translation>dd/MM/yyyy</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>System Time [hh:mm:ss]:</source>
        <translation>Heure système [hh:mm:ss] :</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>KORVEX Ethernet</source>
        <translation>Ethernet du KORVEX</translation>
    </message>
    <message>
        <source>IP Add. in use:</source>
        <translation>Adr. IP actuelle :</translation>
    </message>
    <message>
        <source>/ New:</source>
        <translation>/ Nouvelle :</translation>
    </message>
    <message>
        <source>Sub.M. in use:</source>
        <translation>Masque actuel :</translation>
    </message>
    <message>
        <source>Gatew. in use:</source>
        <translation>Passerelle actuelle :</translation>
    </message>
    <message>
        <source>MAC Address:</source>
        <translation>Adresse MAC :</translation>
    </message>
    <message>
        <source>hh:hh:hh:hh:hh:hh</source>
        <translation>hh:hh:hh:hh:hh:hh</translation>
    </message>
    <message>
        <source>Acquisition</source>
        <translation>Acquisition</translation>
    </message>
    <message>
        <source>Operation Mode</source>
        <translation>Mode de fonctionnement</translation>
    </message>
    <message>
        <source>Data Logger</source>
        <translation>Enregistreur</translation>
    </message>
    <message>
        <source>Frequency [Hz]:</source>
        <translation>Fréquence [Hz] :</translation>
    </message>
    <message>
        <source>Acquire Head Temperature</source>
        <translation>Acquérir la température de la tête</translation>
    </message>
    <message>
        <source>Acquire External Temperature</source>
        <translation>Acquérir la température extérieure</translation>
    </message>
    <message>
        <source>Save Data to SD-Card (and mount)</source>
        <translation>Enregistrer les données sur la carte SD (et la monter)</translation>
    </message>
    <message>
        <source>Oscilloscope</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>Ts [µs]:</source>
        <translation>Ts [µs] :</translation>
    </message>
    <message>
        <source>Acquire ADC Temperature</source>
        <translation>Acquérir la température de l’ADC</translation>
    </message>
    <message>
        <source>Scaling</source>
        <translation>Mise à l’échelle</translation>
    </message>
    <message>
        <source>Ip-Turns:</source>
        <translation>Spires Ip :</translation>
    </message>
    <message>
        <source>Read Current</source>
        <translation>Lire le courant</translation>
    </message>
    <message>
        <source>Current Measurements:</source>
        <translation>Mesure du courant :</translation>
    </message>
    <message>
        <source>Offset Reset</source>
        <translation>Remise à zéro de l’offset</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Offset :</translation>
    </message>
    <message>
        <source>Zero Offset</source>
        <translation>Mettre l’offset à zéro</translation>
    </message>
    <message>
        <source>I/O Alarm</source>
        <translation>Alarme E/S</translation>
    </message>
    <message>
        <source>Trigger source</source>
        <translation>Source de déclenchement</translation>
    </message>
    <message>
        <source>Enable I/O Trigger</source>
        <translation>Activer le déclenchement E/S</translation>
    </message>
    <message>
        <source>Use external trigger</source>
        <translation>Utiliser le déclenchement externe</translation>
    </message>
    <message>
        <source>Generate output trigger</source>
        <translation>Générer le déclenchement de sortie</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Enable Alarm</source>
        <translation>Activer l’alarme</translation>
    </message>
    <message>
        <source>Upper Limit [A]:</source>
        <translation>Limite haute [A] :</translation>
    </message>
    <message>
        <source>Lower Limit [A]:</source>
        <translation>Limite basse [A] :</translation>
    </message>
    <message>
        <source>SD Card</source>
        <translation>Carte SD</translation>
    </message>
    <message>
        <source>SD Log:</source>
        <translation>Journal SD :</translation>
    </message>
    <message>
        <source>SD Card Status:</source>
        <translation>État de la carte SD :</translation>
    </message>
    <message>
        <source>Mount SD</source>
        <translation>Monter la carte SD</translation>
    </message>
    <message>
        <source>Files in SD</source>
        <translation>Fichiers sur la carte SD</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>Enregistrer dans un fichier</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>KORVEX Calibration Values</source>
        <translation>Valeurs d’étalonnage du KORVEX</translation>
    </message>
    <message>
        <source>Enable Calibration Parameters</source>
        <translation>Activer les paramètres d’étalonnage</translation>
    </message>
    <message>
        <source>Gain Positive:</source>
        <translation>Gain positif :</translation>
    </message>
    <message>
        <source>Gain Negative:</source>
        <translation>Gain négatif :</translation>
    </message>
    <message>
        <source>Current Reference Positive[A]:</source>
        <translation>Référence de courant positive [A] :</translation>
    </message>
    <message>
        <source>Set Pos</source>
        <translation>Régler pos.</translation>
    </message>
    <message>
        <source>Current Reference Negative[A]:</source>
        <translation>Référence de courant négative [A] :</translation>
    </message>
    <message>
        <source>Set Neg</source>
        <translation>Régler nég.</translation>
    </message>
    <message>
        <source>EEPROM Value</source>
        <translation>Valeurs EEPROM</translation>
    </message>
    <message>
        <source>Initialize Eprom with Default Value:</source>
        <translation>Initialiser l’EEPROM avec les valeurs par défaut :</translation>
    </message>
    <message>
        <source>Init</source>
        <translation>Initialiser</translation>
    </message>
    <message>
        <source>DCCT Model &amp; Serial Number:</source>
        <translation>Modèle et numéro de série du DCCT :</translation>
    </message>
    <message>
        <source>DCCT is matched?</source>
        <translation>DCCT apparié ?</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Force Match</source>
        <translation>Forcer l’appariement</translation>
    </message>
    <message>
        <source>KORVEX is Matched with DCCT Head:</source>
        <translation>Le KORVEX est apparié à la tête DCCT :</translation>
    </message>
    <message>
        <source>KORVEX Serial Number:</source>
        <translation>Numéro de série du KORVEX :</translation>
    </message>
    <message>
        <source>KORVEX S.N. (internal):</source>
        <translation>N° de série KORVEX (interne) :</translation>
    </message>
    <message>
        <source>Head S.N. (internal) / Match S.N.:</source>
        <translation>N° de série tête (interne) / appariement :</translation>
    </message>
    <message>
        <source>MAC Add. in use:</source>
        <translation>Adr. MAC actuelle :</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>Définir le mot de passe</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>Réinitialiser le mot de passe</translation>
    </message>
    <message>
        <source>Some settings were changed but not applied. Close the dialog and drop them?</source>
        <translation>Certains réglages ont été modifiés sans être appliqués. Fermer la fenêtre et les abandonner ?</translation>
    </message>
    <message>
        <source>Unmount SD-CARD?</source>
        <translation>Démonter la carte SD ?</translation>
    </message>
    <message>
        <source>Sampling Time must be multiple of 10 </source>
        <translation>La période d’échantillonnage doit être un multiple de 10 </translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Nom d’utilisateur</translation>
    </message>
    <message>
        <source>System Date</source>
        <translation>Date système</translation>
    </message>
    <message>
        <source>Data Logger at %1 Hz</source>
        <translation>Enregistreur à %1 Hz</translation>
    </message>
    <message>
        <source>Oscilloscope at Ts %1</source>
        <translation>Oscilloscope à Ts %1</translation>
    </message>
    <message>
        <source>Upper Limit must be greater than Lower Limit</source>
        <translation>La limite haute doit être supérieure à la limite basse</translation>
    </message>
    <message>
        <source>Alarm limits</source>
        <translation>Limites d’alarme</translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation>Déclenchement</translation>
    </message>
    <message>
        <source>Calibration Parameters</source>
        <translation>Paramètres d’étalonnage</translation>
    </message>
    <message>
        <source>Gain Positive</source>
        <translation>Gain positif</translation>
    </message>
    <message>
        <source>Gain Negative</source>
        <translation>Gain négatif</translation>
    </message>
    <message>
        <source>DCCT Model &amp; Serial Number</source>
        <translation>Modèle et numéro de série du DCCT</translation>
    </message>
    <message>
        <source>KORVEX Serial Number</source>
        <translation>Numéro de série du KORVEX</translation>
    </message>
    <message>
        <source>Matched Head</source>
        <translation>Tête appariée</translation>
    </message>
    <message>
        <source>New network settings</source>
        <translation>Nouveaux réglages réseau</translation>
    </message>
    <message>
        <source>New MAC address</source>
        <translation>Nouvelle adresse MAC</translation>
    </message>
    <message>
        <source>Ip-Turns</source>
        <translation>Spires Ip</translation>
    </message>
    <message>
        <source>This will Initialize the EEPROM. %1 The actual calibration values will be overridden. %1 Proceed?</source>
        <translation>Cela va initialiser l’EEPROM. %1 Les valeurs d’étalonnage actuelles seront écrasées. %1 Continuer ?</translation>
    </message>
</context>
<context>
    <name>Setup_readback</name>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
</context>
<context>
    <name>Spectrum_window</name>
    <message>
        <source>Spectrum of %1</source>
        <translation>Spectre de %1</translation>
    </message>
    <message>
        <source>%1, %2 samples at %3 Hz, %4</source>
        <translation>%1, %2 échantillons à %3 Hz, %4</translation>
    </message>
    <message>
        <source>Frequency [Hz]</source>
        <translation>Fréquence [Hz]</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>Fenêtre :</translation>
    </message>
    <message>
        <source>Save CSV...</source>
        <translation>Enregistrer en CSV...</translation>
    </message>
    <message>
        <source>Save Image...</source>
        <translation>Enregistrer l’image...</translation>
    </message>
    <message>
        <source>Click the spectrum to read it (nearest bin; bins %1 Hz apart)</source>
        <translation>Cliquez sur le spectre pour le lire (raie la plus proche ; raies espacées de %1 Hz)</translation>
    </message>
    <message>
        <source>%1 Hz: %2 (bins %3 Hz apart)</source>
        <translation>%1 Hz : %2 (raies espacées de %3 Hz)</translation>
    </message>
    <message>
        <source>Save Spectrum</source>
        <translation>Enregistrer le spectre</translation>
    </message>
    <message>
        <source>CSV File (*.csv);; All (*.*)</source>
        <translation>Fichier CSV (*.csv);; Tous (*.*)</translation>
    </message>
    <message>
        <source>PNG Image (*.png)</source>
        <translation>Image PNG (*.png)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Enregistrer l’image</translation>
    </message>
    <message>
        <source>PDF File (*.pdf)</source>
        <translation>Fichier PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Computing the spectrum...</source>
        <translation>Calcul du spectre...</translation>
    </message>
    <message>
        <source>The range holds too few samples of %1 for a spectrum.</source>
        <translation>La plage contient trop peu d’échantillons de %1 pour un spectre.</translation>
    </message>
    <message>
        <source>%1, the first %2 of %3 samples at %4 Hz, %5</source>
        <translation>%1, les %2 premiers de %3 échantillons à %4 Hz, %5</translation>
    </message>
</context>
<context>
    <name>Tool_trust</name>
    <message>
        <source>%1 %2 cannot be looked at (%3)</source>
        <translation>%1 %2 ne peut pas être examiné (%3)</translation>
    </message>
    <message>
        <source>%1 %2 belongs to another user</source>
        <translation>%1 %2 appartient à un autre utilisateur</translation>
    </message>
    <message>
        <source>%1 %2 may be changed by other users</source>
        <translation>%1 %2 peut être modifié par d’autres utilisateurs</translation>
    </message>
    <message>
        <source>the tool</source>
        <translation>l’outil</translation>
    </message>
    <message>
        <source>its folder</source>
        <translation>son dossier</translation>
    </message>
</context>
<context>
    <name>Trace_look</name>
    <message>
        <source>Trace Colour</source>
        <translation>Couleur de la courbe</translation>
    </message>
    <message>
        <source>Trace Colour...</source>
        <translation>Couleur de la courbe...</translation>
    </message>
    <message>
        <source>Show Trace</source>
        <translation>Afficher la courbe</translation>
    </message>
    <message>
        <source>Hide Trace</source>
        <translation>Masquer la courbe</translation>
    </message>
</context>
<context>
    <name>Updates</name>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Error calling maintenancetool </source>
        <translation>Erreur à l’appel de l’outil de maintenance </translation>
    </message>
    <message>
        <source>No updates available.</source>
        <translation>Aucune mise à jour disponible.</translation>
    </message>
    <message>
        <source>There are updates, would you like to upgrade (the application will be closed)?</source>
        <translation>Des mises à jour sont disponibles. Mettre à jour maintenant (l’application sera fermée) ?</translation>
    </message>
    <message>
        <source>Halvorn repository</source>
        <translation>dépôt Halvorn</translation>
    </message>
    <message>
        <source>The process failed to start. Either the invoked program is missing, or you may have insufficient permissions to invoke the program.</source>
        <translation>Le processus n’a pas pu démarrer. Soit le programme appelé est absent, soit vous n’avez pas les droits suffisants pour l’appeler.</translation>
    </message>
    <message>
        <source>The process crashed some time after starting successfully.</source>
        <translation>Le processus s’est arrêté brutalement quelque temps après avoir démarré.</translation>
    </message>
    <message>
        <source>Timeout.</source>
        <translation>Délai dépassé.</translation>
    </message>
    <message>
        <source>An error occurred when attempting to read from the process. For example, the process may not be running.</source>
        <translation>Une erreur s’est produite en lisant depuis le processus. Par exemple, le processus ne tourne peut-être pas.</translation>
    </message>
    <message>
        <source>An error occurred when attempting to write to the process. For example, the process may not be running, or it may have closed its input channel.</source>
        <translation>Une erreur s’est produite en écrivant vers le processus. Par exemple, le processus ne tourne peut-être pas, ou il a fermé son canal d’entrée.</translation>
    </message>
    <message>
        <source>Unknown error, code error %1</source>
        <translation>Erreur inconnue, code d’erreur %1</translation>
    </message>
    <message>
        <source>Cannot start maintancetool %1, please reinstall the application with ONLINE or OFFLINE installer from %2 and if the issue persists contact the support.</source>
        <translation>Impossible de lancer l’outil de maintenance %1 ; veuillez réinstaller l’application avec l’installateur ONLINE ou OFFLINE du %2 et, si le problème persiste, contactez le support.</translation>
    </message>
    <message>
        <source>The maintancetool is installed properly but an error occurs, check if you have access permission and if %1 is reachable (i.e. firewall or proxy is blocking it) and try again later; if the issue persists contact the support.</source>
        <translation>L’outil de maintenance est correctement installé mais une erreur se produit ; vérifiez que vous avez les droits d’accès et que %1 est joignable (un pare-feu ou un proxy le bloque peut-être) puis réessayez plus tard ; si le problème persiste, contactez le support.</translation>
    </message>
    <message>
        <source>The maintenance tool is not run: %1, so anyone could have put it there. Reinstall the application in a folder of your own.</source>
        <translation>L’outil de maintenance n’est pas lancé : %1, donc n’importe qui a pu le placer là. Réinstallez l’application dans un dossier à vous.</translation>
    </message>
    <message>
        <source>The update page %1 is not opened: only https: addresses are.</source>
        <translation>La page de mise à jour %1 n’est pas ouverte : seules les adresses https: le sont.</translation>
    </message>
</context>
</TS>
