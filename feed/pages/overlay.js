// The overlay for a browser source: follows the connector's /events and redraws the figures in
// place. Server data is only ever set as text (textContent): team and player names come from
// the statistics server and must never be read as markup.
'use strict';

(function () {
  const teamFoulLimit = 5;   // from the fifth team foul of a period, fouls are free throws
  const playerFoulLimit = 5; // the fifth personal foul ends a player's game

  // How the page tells a connector that answers from one that hangs, and how small a text may
  // get to fit its box; readable as window.overlayRules by graphics authors and the tests.
  const rules = Object.freeze({
    heartbeatMs: 5000,  // the connector sends an event at least this often
    silenceMs: 11000,   // two heartbeats missed and a little more: the connector is lost
    reconnectMs: 4000,  // while lost, a new connection this often
    smallestTextShare: 0.7, // a text shrinks to fit its box down to this share of its size
  });
  window.overlayRules = rules;

  const allParts = ['score', 'fouls', 'court'];
  const linkTexts = {
    connecting: 'Keine aktuellen Daten vom Statistikserver',
    disconnected: 'Keine Verbindung zum Statistikserver',
  };
  const noConnectorText = 'Keine Verbindung zum Connector';
  const waitingText = 'Warte auf die ersten Daten …';
  const captainMark = ' (C)';

  // ?team=home|guest|both (default both); unknown values show both.
  function chosenTeams(params) {
    const team = (params.get('team') || '').trim().toLowerCase();
    if (team === 'home' || team === 'guest')
      return [team];
    return ['home', 'guest'];
  }

  // ?parts=score,fouls,court in any combination (default all); unknown words are ignored and
  // a list with none of the three shows all.
  function chosenParts(params) {
    const words = (params.get('parts') || '').split(',').map((w) => w.trim().toLowerCase());
    const parts = allParts.filter((part) => words.includes(part));
    return parts.length > 0 ? parts : allParts;
  }

  // ?status=off hides the status lines from viewers (default on; unknown values show them).
  function statusShown(params) {
    return (params.get('status') || '').trim().toLowerCase() !== 'off';
  }

  function copyTemplate(id) {
    return document.getElementById(id).content.firstElementChild.cloneNode(true);
  }

  function textOf(value) {
    return value === null || value === undefined ? '' : String(value);
  }

  function numberOf(value) {
    const number = Number(value);
    return Number.isFinite(number) ? number : 0;
  }

  // The name in full as the statistics server spells it: the board's spelling (boardName) is
  // cut to the board's narrow field, which reads like a typo on a picture with room for it.
  function playerName(player) {
    return textOf(player.name).trim() || textOf(player.boardName);
  }

  // The first name's initial and the surname: "M. Schweinsteiger-Oberhuber" for "Maximilian
  // Schweinsteiger-Oberhuber", "S. Weiß" for "Weiß, Sören"; null for a single word.
  function initialAndSurname(name) {
    const comma = name.indexOf(',');
    const space = name.indexOf(' ');
    let first = '';
    let surname = '';
    if (comma >= 0) {
      surname = name.slice(0, comma).trim();
      first = name.slice(comma + 1).trim();
    } else if (space >= 0) {
      first = name.slice(0, space);
      surname = name.slice(space + 1).trim();
    }
    if (first === '' || surname === '')
      return null;
    return Array.from(first)[0] + '. ' + surname;
  }

  // A player's name as the overlay tries it, longest first, with the captain's mark.
  function nameChoices(player) {
    const name = playerName(player);
    const mark = player.captain === true ? captainMark : '';
    const short = initialAndSurname(name);
    return short ? [name + mark, short + mark] : [name + mark];
  }

  function teamLabel(team) {
    return textOf(team.code) || textOf(team.name);
  }

  function overflows(element) {
    return element.scrollWidth > element.clientWidth;
  }

  // Shrinks the element's text until it fits its box, down to the smallest share of its size
  // in the style sheet; whether it fits.
  function shrinkToFit(element, size) {
    const smallest = size * rules.smallestTextShare;
    element.style.fontSize = '';
    if (!overflows(element))
      return true;
    // The text's width follows its size, the box's padding does not: the guess is a little
    // large, and steps of a pixel go the rest of the way.
    let tried = Math.max(smallest, Math.floor(size * element.clientWidth / element.scrollWidth));
    for (;;) {
      element.style.fontSize = tried + 'px';
      if (!overflows(element))
        return true;
      if (tried <= smallest)
        return false;
      tried = Math.max(smallest, tried - 1);
    }
  }

  // Shows the first of the texts that fits the element, shrunk as far as needed; where none
  // fits, the last one at the smallest size, and the box cuts its end.
  function fitText(element, texts) {
    element.style.fontSize = '';
    const size = parseFloat(getComputedStyle(element).fontSize);
    for (const text of texts) {
      element.textContent = text;
      if (shrinkToFit(element, size))
        return;
    }
  }

  class TeamView {
    constructor(side, parts) {
      this.parts = parts;
      if (parts.includes('score') || parts.includes('fouls')) {
        this.bug = copyTemplate('team-template');
        this.bug.classList.add(side);
        this.bug.classList.toggle('no-score', !parts.includes('score'));
        this.bug.querySelector('.team-score').hidden = !parts.includes('score');
        this.bug.querySelector('.team-fouls').hidden = !parts.includes('fouls');
        document.getElementById('scorebug').appendChild(this.bug);
      }
      if (parts.includes('court')) {
        this.court = copyTemplate('court-template');
        this.court.classList.add(side);
        document.getElementById('courts').appendChild(this.court);
      }
    }

    show(team) {
      if (this.bug)
        this.showBug(team);
      if (this.court)
        this.showCourt(team);
    }

    showBug(team) {
      const fouls = numberOf(team.fouls);
      const code = this.bug.querySelector('.team-code');
      fitText(code, [teamLabel(team)]);
      code.title = textOf(team.name);
      fitText(this.bug.querySelector('.team-score'), [String(numberOf(team.score))]);
      const foulBox = this.bug.querySelector('.team-fouls');
      foulBox.querySelector('.value').textContent = String(fouls);
      foulBox.classList.toggle('limit', fouls >= teamFoulLimit);
    }

    showCourt(team) {
      fitText(this.court.querySelector('.court-team'), [textOf(team.name) || teamLabel(team)]);
      const players = Array.isArray(team.players) ? team.players : [];
      const onCourt = players.filter((player) => player && player.onCourt === true);
      // Emptied and filled by hand: older browser sources (OBS 27) lack replaceChildren.
      const body = this.court.querySelector('tbody');
      body.textContent = '';
      for (const player of onCourt)
        this.addPlayerRow(body, player);
    }

    // The row is in the page before its name is fitted: only then does it have a width.
    addPlayerRow(body, player) {
      const fouls = numberOf(player.fouls);
      const row = document.createElement('tr');
      row.classList.toggle('foul-limit', fouls >= playerFoulLimit);
      const cells = [
        ['number', [textOf(player.number)]],
        ['name', nameChoices(player)],
        ['points', [String(numberOf(player.points))]],
        ['fouls', [String(fouls)]],
      ];
      const shown = [];
      for (const [kind, texts] of cells) {
        const cell = document.createElement('td');
        cell.className = kind;
        cell.textContent = texts[0];
        row.appendChild(cell);
        shown.push([cell, texts]);
      }
      body.appendChild(row);
      for (const [cell, texts] of shown)
        fitText(cell, texts);
    }
  }

  class Overlay {
    constructor(params) {
      this.stage = document.getElementById('stage');
      this.status = document.getElementById('status');
      this.statusShown = statusShown(params);
      this.views = {};
      for (const side of chosenTeams(params))
        this.views[side] = new TeamView(side, chosenParts(params));
      this.stage.classList.add('empty');
      this.showStatus(waitingText);
    }

    // With ?status=off the viewers see no status line: the greyed figures say enough.
    showStatus(text) {
      this.status.textContent = text;
      this.status.hidden = text === '' || !this.statusShown;
    }

    showMessage(data) {
      let game;
      try {
        game = JSON.parse(data);
      } catch (error) {
        return; // a message that is not the document changes nothing on screen
      }
      if (game && typeof game === 'object')
        this.showGame(game);
    }

    showGame(game) {
      // No usable poll yet (a connector that started again): figures still shown are old.
      if (game.time === null) {
        this.stage.classList.add('stale');
        this.showStatus(linkTexts[game.link] || waitingText);
        return;
      }
      for (const side of Object.keys(this.views)) {
        if (game[side] && typeof game[side] === 'object')
          this.views[side].show(game[side]);
      }
      this.stage.classList.remove('empty');
      const lost = game.link !== 'connected';
      this.stage.classList.toggle('stale', lost);
      this.showStatus(lost ? (linkTexts[game.link] || linkTexts.disconnected) : '');
    }

    showConnectorLost() {
      this.stage.classList.add('stale');
      this.showStatus(noConnectorText);
    }
  }

  // Follows /events. Any event, a heartbeat or a document, says the connector answers; no
  // event for rules.silenceMs says it is lost even where the connection stays open (a process
  // that hangs, a pulled cable), which the browser would not notice for minutes. Then the page
  // says so, greys the figures and opens a new connection, again every rules.reconnectMs until
  // the connector answers: its first event there is the whole state. A stream that breaks is
  // also said at once; the browser connects again by itself, and a stream that was refused
  // (for example while the connector serves its most clients) is opened again here. The page
  // itself is never reloaded.
  class Follower {
    constructor(overlay) {
      this.overlay = overlay;
      this.events = null;
      this.timer = 0;
      this.open();
      this.expectWithin(rules.silenceMs);
    }

    open() {
      if (this.events)
        this.events.close();
      const events = new EventSource('/events');
      this.events = events;
      events.onmessage = (message) => {
        if (this.events !== events)
          return;
        this.expectWithin(rules.silenceMs);
        this.overlay.showMessage(message.data);
      };
      events.addEventListener('heartbeat', () => {
        if (this.events === events)
          this.expectWithin(rules.silenceMs);
      });
      events.onerror = () => {
        if (this.events !== events)
          return;
        this.overlay.showConnectorLost();
        if (events.readyState === EventSource.CLOSED)
          this.expectWithin(rules.reconnectMs);
      };
    }

    expectWithin(ms) {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.lost(), ms);
    }

    lost() {
      this.overlay.showConnectorLost();
      this.open();
      this.expectWithin(rules.reconnectMs);
    }
  }

  new Follower(new Overlay(new URLSearchParams(window.location.search)));
})();
